// SPDX-License-Identifier: GPL-3.0-or-later
#include "MidiSafeBytes.h"

#include "ShownText.h"

#include <cstdio>

namespace {

// Finds the first byte of 0x80 or above in a multisound, a program or a whole System and words it
// as a sentence. The System check runs the other two over its parts and stops at the first hit, so
// one call reports one byte at most.
template <typename Bytes>
std::optional<std::size_t> firstHighByte(const Bytes& bytes)
{
    // The cast matters for names: where char is signed, 0x9A would compare as a negative number
    // and be missed.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (static_cast<std::uint8_t>(bytes[i]) >= 0x80)
            return i;
    return std::nullopt;
}

std::string hexByte(std::uint8_t b)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", b);
    return text;
}

std::string describe(const std::string& who, std::uint8_t byte, std::size_t offset, const char* where)
{
    // The offset counts from 0, unlike the numbers of programs and list entries in these
    // sentences.
    return who + " holds the byte " + hexByte(byte) + " at byte " + std::to_string(offset) + " of its " + where
           + ", which MIDI cannot carry.";
}

std::string programLabel(std::size_t index, const std::string& name)
{
    char number[8];
    // Programs are shown from 1 with two digits, so index 0 reads P01 and index 31 reads P32.
    std::snprintf(number, sizeof number, "P%02zu", index + 1);
    return std::string("The program ") + number + " (" + shownName(name) + ")";
}

} // namespace

std::optional<std::string> findByteMidiCannotCarry(const Multisound& multisound)
{
    const std::string who = "The multisound " + shownName(multisound.name());
    if (const auto at = firstHighByte(multisound.params))
        return describe(who, multisound.params[*at], *at, "parameter block");
    // Looked at after the parameter block, so a hit there returns before the sample data is asked
    // for.
    if (const auto at = firstHighByte(multisound.pcmData()))
        return describe(who, multisound.pcmData()[*at], *at, "sample data");
    return std::nullopt;
}

std::optional<std::string> findByteMidiCannotCarry(const Program& program, std::size_t programIndex)
{
    const std::string who = programLabel(programIndex, program.name);
    if (const auto at = firstHighByte(program.name))
        return describe(who, static_cast<std::uint8_t>(program.name[*at]), *at, "name");
    if (const auto at = firstHighByte(program.params))
        return describe(who, program.params[*at], *at, "parameter block");
    return std::nullopt;
}

std::optional<std::string> findByteMidiCannotCarry(const SystemImage& image)
{
    for (std::size_t i = 0; i < image.programs.size(); ++i)
        if (auto found = findByteMidiCannotCarry(image.programs[i], i))
            return found;
    // List names are stored apart from the multisounds' own, so they need their own check, also
    // for an entry whose multisound is missing.
    for (std::size_t i = 0; i < image.multisoundList.size(); ++i) {
        const auto& name = image.multisoundList[i].name;
        if (const auto at = firstHighByte(name))
            return describe("The multisound list entry " + std::to_string(i + 1) + " (" + shownName(name) + ")",
                            static_cast<std::uint8_t>(name[*at]), *at, "name");
    }
    // An empty pointer stands for a multisound that is not there and is skipped.
    for (const auto& multisound : image.multisounds)
        if (multisound)
            if (auto found = findByteMidiCannotCarry(*multisound))
                return found;
    return std::nullopt;
}
