// SPDX-License-Identifier: GPL-3.0-or-later
// Events that the framework's own calls read into Xlib's queue are handled at once, not when some
// other event happens to arrive: here a press of a mouse button.
// Google Test first: the X headers that the framework brings in with its own define None.
#include <gtest/gtest.h>

#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "AppTestSupport.h"

#include "XEventQueueWatch.h"

#if defined(__linux__) || defined(__FreeBSD__)

namespace {

struct CountsPresses : juce::Component {
    void mouseDown(const juce::MouseEvent&) override { ++presses; }
    int presses = 0;
};

// Another client sends the window a press of the first button (as a test driver or an on-screen
// keyboard would); then this program's connection reads it into Xlib's queue, as the framework's
// XSync after raising or destroying a window does, and the socket that its loop waits on holds
// nothing more.
void pressAndLeaveThePressQueued(juce::Component& window)
{
    ::Display* own = juce::XWindowSystem::getInstance()->getDisplay();
    ::Display* other = XOpenDisplay(DisplayString(own));
    ASSERT_NE(other, nullptr);
    const auto target = static_cast<::Window>(reinterpret_cast<std::uintptr_t>(window.getWindowHandle()));
    const auto where = window.getScreenBounds().getCentre();
    for (const int type : {ButtonPress, ButtonRelease}) {
        XEvent event{};
        event.xbutton.type = type;
        event.xbutton.window = target;
        event.xbutton.root = DefaultRootWindow(other);
        event.xbutton.time = CurrentTime;
        event.xbutton.x = window.getWidth() / 2;
        event.xbutton.y = window.getHeight() / 2;
        event.xbutton.x_root = where.x;
        event.xbutton.y_root = where.y;
        event.xbutton.state = type == ButtonPress ? 0 : Button1Mask;
        event.xbutton.button = Button1;
        event.xbutton.same_screen = True;
        XSendEvent(other, target, False, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &event);
    }
    XSync(other, False);
    XCloseDisplay(other);

    const juce::XWindowSystemUtilities::ScopedXLock lock;
    XSync(own, False);
    ASSERT_GT(XEventsQueued(own, QueuedAlready), 0) << "the press did not reach Xlib's queue";
}

TEST(XEventQueueWatch, AnEventLeftInXlibsQueueIsHandledAtOnce)
{
    const XEventQueueWatch watch;
    CountsPresses window;
    window.setSize(200, 120);
    window.addToDesktop(0);
    window.setVisible(true);
    pump(300); // the window is mapped and drawn, and what that brought has been handled

    for (int round = 1; round <= 3; ++round) {
        pressAndLeaveThePressQueued(window);
        EXPECT_TRUE(pumpUntil([&] { return window.presses == round; }, 1000))
            << "press " << round << " was not handled within a second";
    }
}

} // namespace

#endif
