// SPDX-License-Identifier: GPL-3.0-or-later
#include "XEventQueueWatch.h"

#if defined(__linux__) || defined(__FreeBSD__)
// The framework's X declarations (its XWindowSystem and the display it opened) come with its
// X headers, which it includes only when asked; its hook for running the callback of one of the
// loop's file descriptors (the one a plug-in host calls) with the loop's internals.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_events/native/juce_linux_EventLoopInternal.h>

namespace {

// How long an event may wait at most: below what a person notices in a repaint or a played key,
// and seldom enough to cost nothing while the program is idle.
constexpr int kLookEveryMs = 20;

} // namespace

struct XEventQueueWatch::Impl : juce::Timer {
    Impl()
    {
        display = juce::XWindowSystem::getInstance()->getDisplay();
        if (display != nullptr)
            startTimer(kLookEveryMs);
    }

    ~Impl() override { stopTimer(); }

    void timerCallback() override
    {
        {
            const juce::XWindowSystemUtilities::ScopedXLock lock;
            // Takes in what has arrived without waiting; counts what is read and unhandled.
            if (XEventsQueued(display, QueuedAfterReading) == 0)
                return;
        }
        // The loop's own reader of the X connection, as if poll() had found data on it: it
        // handles events until Xlib holds none.
        juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd(ConnectionNumber(display));
    }

    ::Display* display = nullptr;
};

XEventQueueWatch::XEventQueueWatch() : impl(std::make_unique<Impl>()) {}
#else
struct XEventQueueWatch::Impl {};
XEventQueueWatch::XEventQueueWatch() = default;
#endif

XEventQueueWatch::~XEventQueueWatch() = default;
