// SPDX-License-Identifier: GPL-3.0-or-later
#include "MidiDrivers.h"

#include <cerrno>

// Presents several backends as one run of devices: the name lists are joined in driver order, and
// an open walks the same order to find the backend that owns the index. Device counts are asked
// for again at each open, so an index taken from an earlier list fits only while no backend's
// devices have changed. Names that are not listed are offered to the backends in turn.
MidiOpenFailure openFailureFromErrno(int error)
{
    switch (error) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
        return MidiOpenFailure::badDeviceId;
    case EBUSY:
        return MidiOpenFailure::allocated;
    case ENOMEM:
        return MidiOpenFailure::noMemory;
    case EINVAL:
        return MidiOpenFailure::invalidFlag;
    case EFAULT:
        return MidiOpenFailure::invalidParameter;
    default:
        return MidiOpenFailure::unknown;
    }
}

MidiDrivers::MidiDrivers(std::vector<std::unique_ptr<MidiDriver>> drivers) : drivers_(std::move(drivers)) {}

void MidiDrivers::add(std::unique_ptr<MidiDriver> driver)
{
    drivers_.push_back(std::move(driver));
}

// The loss is taken from each driver before `first` is tested, so later drivers are emptied too
// and cannot report an old loss after the next transfer; their texts are dropped.
std::optional<std::string> MidiDrivers::takeLoss()
{
    std::optional<std::string> first;
    for (auto& driver : drivers_)
        if (auto loss = driver->takeLoss(); loss && !first)
            first = std::move(loss);
    return first;
}

std::vector<std::string> MidiDrivers::inputNames()
{
    std::vector<std::string> names;
    for (auto& driver : drivers_)
        for (auto& name : driver->inputNames())
            names.push_back(std::move(name));
    return names;
}

std::vector<std::string> MidiDrivers::outputNames()
{
    std::vector<std::string> names;
    for (auto& driver : drivers_)
        for (auto& name : driver->outputNames())
            names.push_back(std::move(name));
    return names;
}

std::unique_ptr<MidiInputConnection> MidiDrivers::openInput(std::size_t index)
{
    for (auto& driver : drivers_) {
        const std::size_t count = driver->inputNames().size();
        if (index < count)
            return driver->openInput(index);
        // Makes the index relative to the next backend: with 2 and 3 inputs, index 3 fails 3 < 2,
        // becomes 1 and opens the second backend's device 1.
        index -= count;
    }
    throw MidiOpenError(MidiOpenFailure::badDeviceId);
}

std::unique_ptr<MidiOutputConnection> MidiDrivers::openOutput(std::size_t index)
{
    for (auto& driver : drivers_) {
        const std::size_t count = driver->outputNames().size();
        if (index < count)
            return driver->openOutput(index);
        index -= count;
    }
    throw MidiOpenError(MidiOpenFailure::badDeviceId);
}

// Null from a backend passes the name on to the next; a MidiOpenError ends the search at once.
std::unique_ptr<MidiInputConnection> MidiDrivers::openUnlistedInput(const std::string& name)
{
    for (auto& driver : drivers_)
        if (auto connection = driver->openUnlistedInput(name))
            return connection;
    return nullptr;
}

std::unique_ptr<MidiOutputConnection> MidiDrivers::openUnlistedOutput(const std::string& name)
{
    for (auto& driver : drivers_)
        if (auto connection = driver->openUnlistedOutput(name))
            return connection;
    return nullptr;
}

std::vector<std::string> midiInputNames(MidiDrivers& drivers)
{
    return drivers.inputNames();
}

std::vector<std::string> midiOutputNames(MidiDrivers& drivers)
{
    return drivers.outputNames();
}
