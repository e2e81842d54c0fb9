// SPDX-License-Identifier: GPL-3.0-or-later
#include "LoadReportChecks.h"

#include "MidiSafeBytes.h"
#include "ShownText.h"

#include <cstring>

namespace {

// Whether any byte from `from` on has bit 7 set, eight bytes at a time: the sample data of a
// large Disk is hundreds of megabytes.
bool holdsHighByte(const ByteVector& bytes, std::size_t from = 0)
{
    constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
    std::size_t i = from;
    std::uint64_t seen = 0;
    for (; i + 64 <= bytes.size(); i += 64) {
        std::uint64_t block[8];
        std::memcpy(block, bytes.data() + i, sizeof block);
        for (const std::uint64_t word : block)
            seen |= word;
        if (seen & kHighBits)
            return true;
    }
    for (; i < bytes.size(); ++i)
        if (bytes[i] >= 0x80)
            return true;
    return false;
}

std::string withoutFinalStop(std::string sentence)
{
    if (!sentence.empty() && sentence.back() == '.')
        sentence.pop_back();
    return sentence;
}

const char* const kKept = "the data as it is; Send refuses it";

} // namespace

void flagProgramBytesMidiCannotCarry(const System& system, const std::string& file, LoadReport& report)
{
    std::optional<std::string> first;
    int others = 0;
    for (std::size_t i = 0; i < system.programs.size(); ++i) {
        if (auto found = findByteMidiCannotCarry(system.programs[i], i)) {
            if (first)
                ++others;
            else
                first = std::move(found);
        }
    }
    if (!first)
        return;
    // After "System A: " the sentence goes on in lower case, as the report's other lines do.
    std::string sentence = withoutFinalStop(*first);
    if (sentence.rfind("The ", 0) == 0)
        sentence[0] = 't';
    std::string problem = shownName(system.name) + ": " + sentence;
    if (others > 0)
        problem += " (" + std::to_string(others) + (others == 1 ? " more program does" : " more programs do") + " too)";
    report.problems.push_back({file, problem, kKept});
}

void flagMultisoundBytesMidiCannotCarry(const Multisound& multisound, const std::string& file, LoadReport& report)
{
    // Byte 0, the multisound number, means nothing in a Disk: Send writes the list position there.
    if (!holdsHighByte(multisound.params, 1) && !holdsHighByte(multisound.pcmData()))
        return;
    Multisound numbered = multisound;
    if (!numbered.params.empty())
        numbered.params[0] = 0;
    if (auto found = findByteMidiCannotCarry(numbered))
        report.problems.push_back({file, withoutFinalStop(*found), kKept});
}
