/*
 * Loads and saves the Disk for commands that change one, and holds their help output and program
 * number parsing. A command gets its Disk from openDiskToChange, alters it and hands it to
 * saveChangedDisk, which writes nothing unless the Disk is marked modified.
 */
#include "DiskChange.h"

#include "AtomicFile.h"
#include "CliSupport.h"
#include "DiskFile.h"
#include "Utf8Path.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <stdexcept>

std::unique_ptr<Disk> openDiskToChange(const std::string& path, bool createWhenMissing)
{
    std::error_code error;
    // A new Disk is made only when the file is known to be missing. If the check itself fails,
    // error is set and control goes on to openDiskFile, so an unreachable file is not taken for an
    // absent one.
    if (createWhenMissing && !std::filesystem::exists(utf8Path(path), error) && !error)
        return std::make_unique<Disk>("New Disk");
    if (std::filesystem::exists(utf8Path(path), error) && isFloppySystemFile(readWholeFile(path)))
        throw std::runtime_error("The file is a DSS-1 floppy system file, which Tabrel only reads. "
                                 "Convert it to a Disk file first and change that.");
    return openDiskFile(path);
}

void saveChangedDisk(Disk& disk, const std::string& path)
{
    if (disk.modified)
        disk.save(path); // written beside DISK and renamed over it only once complete
}

bool asksForHelp(const CommandArgs& args)
{
    return std::find(args.begin(), args.end(), "--help") != args.end();
}

int printCommandHelp(const std::string& usageLine, const std::string& description)
{
    std::cout << "usage: " << usageLine << "\n\n" << description;
    return 0;
}

std::optional<unsigned> programArgument(const std::string& text)
{
    // Two digits at most keep stoi from throwing: "07" gives 6, while "0" and "33" give none.
    if (text.empty() || text.size() > 2 || !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); }))
        return std::nullopt;
    const int number = std::stoi(text);
    if (number < 1 || number > 32)
        return std::nullopt;
    return static_cast<unsigned>(number - 1);
}
