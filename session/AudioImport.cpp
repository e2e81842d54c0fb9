// SPDX-License-Identifier: GPL-3.0-or-later
#include "AudioImport.h"

#include "ShownText.h"

#include <stdexcept>

// Takes an import from the choice of a rate to the operation that adds the result, calling the
// decoded audio through stored functions. The bandwidth rate is asked for once and kept, because
// finding it may decode every sound.
int AudioImport::sufficientRate()
{
    if (!sufficient_)
        sufficient_ = sufficientRate_();
    return *sufficient_;
}

int AudioImport::rate(std::optional<int> asked, const std::optional<std::string>& name)
{
    // With a rate asked for, 48000 stands in for the bandwidth rate, which spares the decoding.
    const std::optional<int> chosen = plan_.choose(asked, asked ? 48000 : sufficientRate());
    if (chosen)
        return *chosen;
    std::string text = plan_.text();
    text.pop_back(); // the plan's last line end: the message ends there
    const std::string& system = target_.system().name;
    if (!name)
        throw std::runtime_error("The new multisound does not fit into the System " + shownName(system) + " at any rate:\n"
                                 + text);
    throw std::runtime_error("The multisound " + shownName(*name) + " does not fit into the System named " + shownName(system)
                             + (asked ? " at " + std::to_string(*asked) + " Hz" : " at any rate") + ":\n" + text);
}

Multisound AudioImport::build(const std::string& name, int rate, const ProgressCallback& progress)
{
    // A name already listed throws here, before the work of building starts.
    target_.checkName(name);
    return build_(name, rate, target_.nextNumber(), progress);
}

DiskOperation AudioImport::add(const Disk& disk, const Multisound& multisound) const
{
    return DiskOperation::addMultisound(disk, target_.row(), target_.system().name, multisound);
}

unsigned AudioImport::addedRow(const Disk& disk) const
{
    // Without a row the target is a new System, looked for as the Disk's last, so the add must
    // come first.
    return target_.row() ? *target_.row() : static_cast<unsigned>(disk.systems.size() - 1);
}
