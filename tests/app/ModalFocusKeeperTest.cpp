// SPDX-License-Identifier: GPL-3.0-or-later
// With no window manager, a dialog keeps the X server's focus although a late focus event sends it
// back to the window under the dialog, and never takes it from another program's window.
// Google Test first: the X headers that the framework brings in with its own define None.
#include <gtest/gtest.h>

#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "AppTestSupport.h"

#include "ModalFocusKeeper.h"

#if defined(__linux__) || defined(__FreeBSD__)

namespace {

::Window xWindowOf(juce::Component& component)
{
    return static_cast<::Window>(reinterpret_cast<std::uintptr_t>(component.getWindowHandle()));
}

// Another client moves the X focus (a click handled late, another program taking the focus).
void focusFromOutside(::Window target)
{
    ::Display* own = juce::XWindowSystem::getInstance()->getDisplay();
    ::Display* other = XOpenDisplay(DisplayString(own));
    ASSERT_NE(other, nullptr);
    XSetInputFocus(other, target, RevertToParent, CurrentTime);
    XSync(other, False);
    XCloseDisplay(other);
}

bool focused(juce::Component& window)
{
    return window.getPeer() != nullptr && window.getPeer()->isFocused();
}

TEST(ModalFocusKeeper, TheDialogTakesTheFocusBackFromTheWindowItBlocksButNotFromAnotherProgram)
{
    const ModalFocusKeeper keeper;
    // The window under the dialog, with a button that had the keyboard last.
    juce::Component window;
    juce::TextButton button("Open");
    window.addAndMakeVisible(button);
    button.setBounds(10, 10, 80, 24);
    window.setSize(300, 200);
    window.addToDesktop(juce::ComponentPeer::windowHasTitleBar);
    window.setVisible(true);
    ASSERT_TRUE(pumpUntil([&] { return window.isShowing(); }, 5000));
    window.getPeer()->grabFocus();
    button.grabKeyboardFocus();
    ASSERT_TRUE(pumpUntil([&] { return focused(window); }, 5000));

    juce::AlertWindow dialog("Question", "Go on?", juce::MessageBoxIconType::QuestionIcon);
    dialog.addButton("OK", 1);
    dialog.enterModalState(true);
    ASSERT_TRUE(pumpUntil([&] { return focused(dialog); }, 5000)) << "the dialog did not get the focus as it opened";

    focusFromOutside(xWindowOf(window));
    EXPECT_TRUE(pumpUntil([&] { return focused(dialog); }, 2000)) << "the focus stayed on the window the dialog blocks";

    // A window of another program keeps what it was given.
    ::Display* own = juce::XWindowSystem::getInstance()->getDisplay();
    ::Display* other = XOpenDisplay(DisplayString(own));
    ASSERT_NE(other, nullptr);
    const ::Window foreign = XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 0, 50, 50, 0, 0, 0);
    XMapWindow(other, foreign);
    XSync(other, False);
    XSetInputFocus(other, foreign, RevertToParent, CurrentTime);
    XSync(other, False);
    pump(500);
    ::Window now = 0;
    int revert = 0;
    XGetInputFocus(other, &now, &revert);
    EXPECT_EQ(now, foreign) << "the dialog took the focus from another program";
    XDestroyWindow(other, foreign);
    XCloseDisplay(other);
    dialog.exitModalState(0);
}

} // namespace

#endif
