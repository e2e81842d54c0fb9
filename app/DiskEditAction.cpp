// SPDX-License-Identifier: GPL-3.0-or-later
#include "DiskEditAction.h"

#include <stdexcept>

// Makes one DiskEdit a step in JUCE's undo history. The first perform builds edit from change;
// undo and later performs reuse that object. The Disk and the error string are held by reference
// and must outlive the action.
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
            // If this throws, edit stays empty, so undo would return false.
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
