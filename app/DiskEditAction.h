// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DiskEdit.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <optional>

// One edit of the open Disk for JUCE's UndoManager. The first perform applies the change (a
// change that throws is refused: perform returns false and `error` holds the user's text, so the
// manager keeps nothing); later performs redo it. Every perform and undo ends with `changed`.
// The manager's history is cleared whenever the Disk is replaced (New, Open).
class DiskEditAction : public juce::UndoableAction {
public:
    DiskEditAction(Disk& disk, DiskEdit::Change change, std::function<void()> changed, std::string& error);

    bool perform() override;
    bool undo() override;

private:
    Disk& disk;
    DiskEdit::Change change;
    std::function<void()> changed;
    std::string& error;
    std::optional<DiskEdit> edit;
};
