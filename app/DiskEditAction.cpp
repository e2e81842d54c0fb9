// SPDX-License-Identifier: GPL-3.0-or-later
#include "DiskEditAction.h"

#include <stdexcept>

DiskEditAction::DiskEditAction(Disk& target, DiskEdit::Change edit, std::function<void()> afterwards, std::string& message)
    : disk(target), change(std::move(edit)), changed(std::move(afterwards)), error(message)
{
}

bool DiskEditAction::perform()
{
    if (edit) {
        if (!edit->redo(disk))
            return false;
    } else {
        try {
            edit.emplace(disk, change);
        } catch (const std::exception& e) {
            error = e.what();
            return false;
        }
    }
    if (changed)
        changed();
    return true;
}

bool DiskEditAction::undo()
{
    if (!edit || !edit->undo(disk))
        return false;
    if (changed)
        changed();
    return true;
}

DiskNameAction::DiskNameAction(Disk& target, std::string oldName, std::string newName, std::function<void()> afterwards)
    : disk(target), before(std::move(oldName)), after(std::move(newName)), changed(std::move(afterwards))
{
}

bool DiskNameAction::perform()
{
    return rename(before, after);
}

bool DiskNameAction::undo()
{
    return rename(after, before);
}

bool DiskNameAction::rename(const std::string& from, const std::string& to)
{
    if (disk.name != from)
        return false;
    disk.setName(to);
    if (changed)
        changed();
    return true;
}
