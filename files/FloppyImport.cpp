// SPDX-License-Identifier: GPL-3.0-or-later
#include "FloppyImport.h"

#include "DmsFile.h"
#include "LoadReportChecks.h"
#include "Utf8Path.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <string_view>

namespace {

// Layout of the system file.
constexpr std::size_t kSlotCount = 4;
constexpr std::size_t kSlotNamesSize = 256;  // 32 names of 8 characters per slot
constexpr std::size_t kDirectoryCount = 1024;
constexpr std::size_t kDirectoryStart = 1025;
constexpr std::size_t kDirectoryEntrySize = 11;
// The directory area (1025-1728) has room for 64 entries; a larger count would read the
// program blocks as names.
constexpr std::size_t kMaxDirectoryEntries = 64;
constexpr std::size_t kProgramStart = 1729;
constexpr std::size_t kSlotProgramsSize = 2560;

// A byte of the system file; a file handed over short reads as zeros beyond its end.
std::uint8_t at(const ByteVector& data, std::size_t offset)
{
    return offset < data.size() ? data[offset] : 0;
}

std::string textAt(const ByteVector& data, std::size_t offset, std::size_t length)
{
    std::string text(length, '\0');
    for (std::size_t i = 0; i < length; ++i)
        text[i] = static_cast<char>(at(data, offset + i));
    return text;
}

bool slotInUse(const ByteVector& data, std::size_t slot)
{
    for (std::size_t i = 0; i < kSlotNamesSize; ++i)
        if (at(data, slot * kSlotNamesSize + i) != 0)
            return true;
    return false;
}

char lowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalIgnoringCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lowerAscii(x) == lowerAscii(y); });
}

std::string programNumber(std::size_t i)
{
    char text[8];
    std::snprintf(text, sizeof text, "P%02zu", i + 1);
    return text;
}

// The programs of a slot that name multisounds beyond the directory, as one problem.
void reportBeyondDirectory(const System& system, const std::vector<std::size_t>& programs, const std::vector<MultisoundListEntry>& directory,
                           LoadReport& report)
{
    if (programs.empty())
        return;
    if (directory.empty()) {
        report.problems.push_back({"", system.name + ": the directory lists no multisounds for its programs to play",
                                   "the programs, without multisounds"});
        return;
    }
    std::string list;
    for (const std::size_t i : programs)
        list += (list.empty() ? "" : ", ") + programNumber(i);
    report.problems.push_back({"", system.name + ": " + (programs.size() == 1 ? "the program " : "the programs ") + list + " name"
                                       + (programs.size() == 1 ? "s" : "") + " multisounds beyond the "
                                       + std::to_string(directory.size()) + " entries of the directory",
                               "they play its first multisound, \"" + directory.front().name + "\", instead"});
}

System importSlot(const ByteVector& data, std::size_t slot, const std::vector<MultisoundListEntry>& directory, LoadReport* report)
{
    System system;
    system.name = std::string("System ") + static_cast<char>('A' + slot);
    const std::size_t entries = directory.size();
    std::vector<std::size_t> beyond;

    std::set<std::uint8_t> used;
    for (std::size_t i = 0; i < System::kProgramCount; ++i) {
        Program& program = system.programs[i];
        program.name = textAt(data, slot * kSlotNamesSize + i * Program::kNameLength, Program::kNameLength);
        for (std::size_t b = 0; b < Program::kParamsSize; ++b)
            program.params[b] = at(data, kProgramStart + slot * kSlotProgramsSize + i * Program::kParamsSize + b);
        // A number the directory does not have points at multisound 0, which the program
        // then plays, so entry 0 belongs in the list. With an empty directory there is no
        // entry 0: the program keeps 0, the instrument's first multisound, and the list stays empty.
        bool outside = false;
        for (const std::size_t b : {Program::kMultisound1, Program::kMultisound2}) {
            if (program.params[b] >= entries) {
                outside = true;
                program.params[b] = 0;
            }
            if (entries > 0)
                used.insert(program.params[b]);
        }
        if (outside)
            beyond.push_back(i);
    }
    if (report)
        reportBeyondDirectory(system, beyond, directory, *report);

    // The System lists only what its programs play, in directory order, and the programs
    // point into that list.
    std::vector<std::uint8_t> position(256, 0);
    for (const std::uint8_t number : used) {
        position[number] = static_cast<std::uint8_t>(system.multisoundList.size());
        system.multisoundList.push_back(directory[number]);
    }
    for (Program& program : system.programs)
        for (const std::size_t b : {Program::kMultisound1, Program::kMultisound2})
            program.params[b] = position[program.params[b]];
    return system;
}

// Windows forbids these characters in file names, and control characters ("?" has become "!"):
// there the file cannot exist under the name the directory gives it (and ":" would name a stream
// of another file).
bool windowsCannotName([[maybe_unused]] const std::string& fileName)
{
#ifdef _WIN32
    return std::any_of(fileName.begin(), fileName.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x20 || std::string_view("*:<>|\"?").find(c) != std::string_view::npos;
    });
#else
    return false;
#endif
}
const char* const kWindowsCannotName = "\", which Windows cannot open: its file names cannot hold * : < > | \" ? or control characters";

} // namespace

std::string floppyFileName(const std::string& entryName)
{
    std::string fileName;
    for (const char c : entryName) {
        if (c == '?')
            fileName.push_back('!');
        else if (c != ' ')
            fileName.push_back(c);
    }
    return fileName + ".DMS";
}

std::string findFloppyFile(const std::string& directory, const std::string& fileName)
{
    // The name comes from the system file and may be anything: it must stay a plain file name.
    if (fileName.find_first_of(std::string("/\\\0", 3)) != std::string::npos || fileName == "." || fileName == "..")
        return {};
    const std::filesystem::path folder = utf8Path(directory.empty() ? std::string(".") : directory);
    const std::filesystem::path exact = folder / utf8Path(fileName);
    if (exact.filename() != utf8Path(fileName))
        return {};

    std::error_code error;
    if (std::filesystem::is_regular_file(exact, error))
        return pathUtf8(exact);

    // Sorted, so that of several files differing only in case the same one is always taken.
    std::vector<std::string> matches;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string candidate = pathUtf8(it->path().filename());
        if (equalIgnoringCase(candidate, fileName) && std::filesystem::is_regular_file(it->path(), error))
            matches.push_back(candidate);
    }
    if (matches.empty())
        return pathUtf8(exact);
    std::sort(matches.begin(), matches.end());
    return pathUtf8(folder / utf8Path(matches.front()));
}

void importFloppySystem(Disk& disk, const ByteVector& data, const std::string& directory, const std::string& diskName,
                        LoadReport* report)
{
    disk.name = diskName;

    const std::size_t count = std::min<std::size_t>(at(data, kDirectoryCount), kMaxDirectoryEntries);
    std::vector<MultisoundListEntry> entries;
    for (std::size_t e = 0; e < count; ++e) {
        const std::size_t offset = kDirectoryStart + kDirectoryEntrySize * e;
        const std::int32_t length = at(data, offset + 8) | at(data, offset + 9) << 8 | at(data, offset + 10) << 16;
        entries.push_back({textAt(data, offset, 8), length});
    }

    for (std::size_t slot = 0; slot < kSlotCount; ++slot)
        if (slotInUse(data, slot))
            disk.systems.push_back(importSlot(data, slot, entries, report));
    if (report)
        for (const System& system : disk.systems)
            flagProgramBytesMidiCannotCarry(system, "", *report);

    for (std::size_t e = 0; e < entries.size(); ++e) {
        const std::string fileName = floppyFileName(entries[e].name);
        std::unique_ptr<Multisound> multisound;
        const bool unnamable = windowsCannotName(fileName);
        const std::string path = unnamable ? std::string() : findFloppyFile(directory, fileName);
        if (path.empty()) {
            multisound = multisoundFromDms({}, static_cast<std::uint8_t>(e), entries[e].name);
            if (report)
                report->problems.push_back({"", "the directory entry " + std::to_string(e + 1) + " names its multisound file \""
                                                    + fileName + (unnamable ? kWindowsCannotName : "\", which would lie outside the floppy's folder"),
                                            "a multisound without sounds or samples"});
        } else {
            DmsLoad load = loadDmsReporting(path, static_cast<std::uint8_t>(e), entries[e].name);
            multisound = std::move(load.multisound);
            if (report) {
                if (load.read)
                    report->filesRead.push_back(path);
                for (auto& problem : load.problems)
                    report->problems.push_back(std::move(problem));
                flagMultisoundBytesMidiCannotCarry(*multisound, path, *report);
            }
        }
        // The ".DMS" header is what the data agrees with, so the lists take its length.
        for (System& system : disk.systems) {
            const auto entry = std::find_if(system.multisoundList.begin(), system.multisoundList.end(),
                                            [&](const MultisoundListEntry& m) { return m.name == entries[e].name; });
            if (entry != system.multisoundList.end() && entry->length != multisound->lengthInWords())
                entry->length = multisound->lengthInWords();
        }
        disk.multisounds.push_back(std::move(multisound));
    }
}
