// SPDX-License-Identifier: GPL-3.0-or-later
#include "EmulatorFixture.h"

#include "SplitValue.h"

#include <ostream>

// Builds a System image from a list of sample lengths alone, its contents computed from indexes so
// that equal lengths give equal images, and prints progress calls in readable form.
std::ostream& operator<<(std::ostream& out, const ProgressCall& call)
{
    return out << '{' << call.message << ", " << call.current << ", " << call.total << ", " << call.done << '}';
}

SystemImage makeImage(const std::vector<int>& lengths)
{
    SystemImage image;
    for (std::size_t k = 0; k < image.programs.size(); ++k) {
        image.programs[k].name = "PROG" + std::string(k < 10 ? "0" : "") + std::to_string(k) + "  ";
        image.programs[k].params[0] = static_cast<std::uint8_t>(k);
        image.programs[k].params[60] = 0;
        image.programs[k].params[61] = lengths.size() > 1 ? 1 : 0;
    }
    for (std::size_t i = 0; i < lengths.size(); ++i) {
        auto multisound = std::make_unique<Multisound>();
        // A 17-byte head followed by one 36-byte record, which starts at offset 17.
        multisound->params.assign(17 + 36, 0);
        multisound->params[0] = static_cast<std::uint8_t>(i);
        // Eight characters while i is below 10, filling bytes 1 to 8 just before the length at
        // byte 9.
        const std::string name = "MSOUND" + std::to_string(i) + " ";
        std::copy(name.begin(), name.end(), multisound->params.begin() + 1);
        writeSplitValue(multisound->params.data() + 9, lengths[i]);
        multisound->params[15] = 1;
        std::uint8_t* record = multisound->params.data() + 17;
        record[0] = 127;
        record[1] = 60;
        record[3] = 64;
        record[4] = 64;
        writeSplitValue(record + 5, lengths[i]);
        multisound->mutablePcmData().resize(2 * static_cast<std::size_t>(lengths[i]));
        // The mask keeps bytes within 0 to 127, and i shifts the pattern between multisounds: b =
        // 20, i = 1 gives 153, stored as 25.
        for (std::size_t b = 0; b < multisound->pcmData().size(); ++b)
            multisound->mutablePcmData()[b] = static_cast<std::uint8_t>((b * 7 + i * 13) & 0x7F);
        image.multisoundList.push_back({name, lengths[i]});
        image.multisounds.push_back(std::move(multisound));
    }
    return image;
}
