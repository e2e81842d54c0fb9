// SPDX-License-Identifier: GPL-3.0-or-later
#include "DeferredOpen.h"

namespace {

// Keeps one file path until no component is modal, then hands it to the openFile callback. A
// dragged path starts as hovering and turns pending once the mouse buttons are up. The 100 ms
// timer drives both steps and runs only while either path is set.
bool somethingModal()
{
    return juce::Component::getCurrentlyModalComponent() != nullptr;
}

} // namespace

DeferredOpen::DeferredOpen(std::function<void(const juce::String&)> open) : openFile(std::move(open)) {}

DeferredOpen::~DeferredOpen()
{
    stopTimer();
}

void DeferredOpen::openWhenFree(const juce::String& path)
{
    if (!somethingModal() && pendingPath.isEmpty()) {
        openFile(path);
        return;
    }
    pendingPath = path;
    update();
}

void DeferredOpen::draggedOverBlockedWindow(const juce::String& path)
{
    hoveringPath = path;
    update();
}

void DeferredOpen::update()
{
    if (pendingPath.isEmpty() && hoveringPath.isEmpty())
        stopTimer();
    else if (!isTimerRunning())
        startTimer(100);
}

void DeferredOpen::timerCallback()
{
    if (hoveringPath.isNotEmpty() && !juce::ModifierKeys::getCurrentModifiersRealtime().isAnyMouseButtonDown()) {
        pendingPath = hoveringPath;
        hoveringPath.clear();
    }
    if (pendingPath.isNotEmpty() && !somethingModal()) {
        // Copied and cleared first: openFile may run a dialog, during which this timer could fire
        // again and open the file twice.
        const juce::String path = pendingPath;
        pendingPath.clear();
        update();
        openFile(path);
        return;
    }
    update();
}
