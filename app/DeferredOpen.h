// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A file that arrives while a dialog or a transfer holds the program (a modal component) is kept
// and opened once nothing is modal any more: handed over by a second start, or dropped on the
// window. The latest file wins; opening it then asks first when the Disk is modified, as Open does.
//
// JUCE swallows a drop on a window that a modal component blocks and tells the target nothing of
// it; what still reaches the target are the drag's moves (and its exit when the drag leaves). A
// file dragged over the blocked window that did not leave again was dropped there once no mouse
// button holds the drag any more.
class DeferredOpen : private juce::Timer {
public:
    explicit DeferredOpen(std::function<void(const juce::String&)> open);
    ~DeferredOpen() override;

    // Opens the file now when nothing is modal, else keeps it for later.
    void openWhenFree(const juce::String& path);
    // A file dragged over a window that a modal component blocks; empty when the drag left or
    // was dropped where the drop was delivered.
    void draggedOverBlockedWindow(const juce::String& path);

    // The file kept for later (empty for none).
    const juce::String& pending() const { return pendingPath; }

private:
    void timerCallback() override;
    void update();

    std::function<void(const juce::String&)> openFile;
    juce::String pendingPath, hoveringPath;
};
