// SPDX-License-Identifier: GPL-3.0-or-later
#include "RawStreamDriver.h"

#include "RawStreamPorts.h"

#include <algorithm>
#include <filesystem>
#include <regex>
#include <tuple>

namespace {

namespace fs = std::filesystem;

// The paths in `folder` whose names match `pattern` (two numbers caught, or one), in the order of
// those numbers; the folder missing lists nothing.
std::vector<std::string> numberedDevices(const fs::path& folder, const std::regex& pattern)
{
    std::vector<std::tuple<std::string, int, int, std::string>> found;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        std::smatch match;
        if (!std::regex_match(name, match, pattern))
            continue;
        const int second = match.size() > 3 && match[3].matched ? std::stoi(match[3]) : 0;
        found.emplace_back(match[1], std::stoi(match[2]), second, it->path().string());
    }
    std::sort(found.begin(), found.end());
    std::vector<std::string> names;
    for (auto& entry : found)
        names.push_back(std::move(std::get<3>(entry)));
    return names;
}

// udev's stable names for serial ports (by adapter and serial number), which survive a replug
// into another socket: the links whose device is there, in name order.
std::vector<std::string> stableSerialNames(const fs::path& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code missing;
        if (fs::exists(it->path(), missing))
            names.push_back(it->path().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

RawStreamDriver::RawStreamDriver(std::string deviceRoot) : root_(std::move(deviceRoot)) {}

std::vector<std::string> RawStreamDriver::devices() const
{
    static const std::regex rawmidi(R"((midiC)(\d+)D(\d+))");
    // USB serial adapters (CDC ACM, and the FTDI, CH340 kind); the on-board UARTs (ttyS*) are
    // not listed, as most machines show dozens that lead nowhere, but open by path as any stream.
    static const std::regex serial(R"((ttyACM|ttyUSB)(\d+))");
    const fs::path root(root_);
    std::vector<std::string> names = numberedDevices(root / "snd", rawmidi);
    for (auto& name : numberedDevices(root, serial))
        names.push_back(std::move(name));
    for (auto& name : stableSerialNames(root / "serial" / "by-id"))
        names.push_back(std::move(name));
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
