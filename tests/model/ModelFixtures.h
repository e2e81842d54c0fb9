#pragma once

#include "Multisound.h"
#include "SplitValue.h"
#include "System.h"

#include <memory>
#include <string>
#include <vector>

// A multisound built from a name and its sounds' word lengths; sample words count up so that
// every sound's data differs from its neighbours'.
inline Multisound makeMultisound(const std::string& name, const std::vector<int>& soundLengths, int rootKey = 60)
{
    Multisound m;
    m.params.assign(17 + 36 * soundLengths.size(), 0);
    for (std::size_t i = 0; i < 8; ++i)
        m.params[1 + i] = static_cast<std::uint8_t>(i < name.size() ? name[i] : ' ');
    int total = 0;
    for (std::size_t i = 0; i < soundLengths.size(); ++i) {
        std::uint8_t* record = m.params.data() + 17 + 36 * i;
        record[0] = static_cast<std::uint8_t>(60 + i);
        record[1] = static_cast<std::uint8_t>(rootKey);
        writeSplitValue(record + 5, soundLengths[i]);
        writeSplitValue(record + 23, total); // loop starts at the sound's first word
        writeSplitValue(record + 29, soundLengths[i]);
        total += soundLengths[i];
    }
    writeSplitValue(m.params.data() + 9, total);
    m.params[15] = static_cast<std::uint8_t>(soundLengths.size());
    m.pcmData.resize(2 * static_cast<std::size_t>(total));
    for (std::size_t w = 0; w < static_cast<std::size_t>(total); ++w) {
        m.pcmData[2 * w] = static_cast<std::uint8_t>((w << 2) & 0x7C);
        m.pcmData[2 * w + 1] = static_cast<std::uint8_t>((w >> 5) & 0x7F);
    }
    return m;
}

// An image whose list names the given multisounds, in order.
inline SystemImage makeImage(const std::string& name, const std::vector<Multisound>& multisounds)
{
    SystemImage image;
    image.name = name;
    for (const auto& m : multisounds) {
        image.multisoundList.push_back({m.name(), m.lengthInWords()});
        image.multisounds.push_back(std::make_unique<Multisound>(m));
    }
    return image;
}
