#include "CliSupport.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

std::unique_ptr<Disk> openDiskFile(const std::string& path)
{
    auto disk = std::make_unique<Disk>("New Disk");
    try {
        disk->load(path);
    } catch (const std::runtime_error&) {
        throw std::runtime_error("Unable to load the file. It may be corrupted or it may not be a Tabrel file.");
    }
    return disk;
}

unsigned resolveSystemIndex(const Disk& disk, const std::string& systemArg)
{
    if (systemArg.size() > 1 && systemArg.size() <= 10 && systemArg[0] == '#'
        && std::all_of(systemArg.begin() + 1, systemArg.end(), [](unsigned char c) { return std::isdigit(c); })) {
        const unsigned long n = std::stoul(systemArg.substr(1));
        if (n >= 1 && n <= disk.systems.size())
            return static_cast<unsigned>(n - 1);
        throw std::runtime_error("The Disk has no System number " + systemArg.substr(1) + " (it holds "
                                 + std::to_string(disk.systems.size()) + ").");
    }
    for (std::size_t i = 0; i < disk.systems.size(); ++i)
        if (disk.systems[i].name == systemArg)
            return static_cast<unsigned>(i);
    throw std::runtime_error("The System named " + systemArg + " does not exist on the Disk named " + disk.name + ".");
}
