// SPDX-License-Identifier: GPL-3.0-or-later
#include "RawStreamDriver.h"

#include "RawStreamPorts.h"

#include <algorithm>
#include <filesystem>
#include <regex>
#include <tuple>

// Finds rawmidi device nodes by scanning a directory and opens them as byte streams, by index into
// that scan or by absolute path. No list is kept between calls: each listing and each indexed open
// scans again, so an index holds only while the same devices are present.
RawStreamDriver::RawStreamDriver(std::string deviceDirectory) : directory_(std::move(deviceDirectory)) {}

std::vector<std::string> RawStreamDriver::devices() const
{
    static const std::regex rawmidi(R"(midiC(\d+)D(\d+))");
    // Card and device are sorted as numbers, which puts midiC2D0 before midiC10D0; sorting the
    // paths as text would reverse them.
    std::vector<std::tuple<int, int, std::string>> found;
    std::error_code error;
    // Errors land in the error code instead of being thrown: a missing directory gives an empty
    // list.
    for (std::filesystem::directory_iterator it(directory_, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        std::smatch match;
        if (std::regex_match(name, match, rawmidi))
            found.emplace_back(std::stoi(match[1]), std::stoi(match[2]), it->path().string());
    }
    std::sort(found.begin(), found.end());
    std::vector<std::string> names;
    for (auto& [card, device, path] : found)
        names.push_back(std::move(path));
    return names;
}

std::unique_ptr<MidiInputConnection> RawStreamDriver::openInput(std::size_t index)
{
    const auto names = devices();
    if (index >= names.size())
        throw MidiOpenError(MidiOpenFailure::badDeviceId);
    return std::make_unique<RawStreamInput>(names[index]);
}

std::unique_ptr<MidiOutputConnection> RawStreamDriver::openOutput(std::size_t index)
{
    const auto names = devices();
    if (index >= names.size())
        throw MidiOpenError(MidiOpenFailure::badDeviceId);
    return std::make_unique<RawStreamOutput>(names[index]);
}

std::unique_ptr<MidiInputConnection> RawStreamDriver::openUnlistedInput(const std::string& name)
{
    // Null means the name is not a path; a path that cannot be opened throws instead.
    if (name.empty() || name[0] != '/')
        return nullptr;
    return std::make_unique<RawStreamInput>(name);
}

std::unique_ptr<MidiOutputConnection> RawStreamDriver::openUnlistedOutput(const std::string& name)
{
    if (name.empty() || name[0] != '/')
        return nullptr;
    return std::make_unique<RawStreamOutput>(name);
}
