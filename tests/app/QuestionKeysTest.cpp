// SPDX-License-Identifier: GPL-3.0-or-later
// The real question box: which button Return, Escape and the initial letters press, and where the
// keyboard focus starts, delivered through the window's peer as the system delivers a key.
#include "JuceDialogs.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

struct Pressed {
    juce::String focused; // the text of the button that had the focus when the key came
    bool answer = false;
};

// Asks the question and, once its box is on the screen with the keyboard focus, presses the key on it.
// The app tests share one display, so another test's window may hold the window system's focus when the
// box appears, or take it away: the box is then given the focus again, as a user clicking on it would,
// and JUCE puts it back on the box's starting button. A box that never gets it is closed after a while,
// so the test fails instead of hanging.
Pressed askAndPress(Dialogs::DefaultButton defaultButton, const juce::KeyPress& key)
{
    Pressed pressed;
    const auto giveUpAt = juce::Time::getMillisecondCounter() + 20000;
    std::function<void()> pressWhenShown;
    pressWhenShown = [&] {
        auto* box = juce::Component::getCurrentlyModalComponent();
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        auto* peer = box != nullptr ? box->getPeer() : nullptr;
        if (peer == nullptr || !box->isShowing() || focused == nullptr || !box->isParentOf(focused)) {
            if (juce::Time::getMillisecondCounter() > giveUpAt) {
                ADD_FAILURE() << "the box " << (peer == nullptr ? "never appeared" : "never had the keyboard focus");
                if (box != nullptr)
                    box->exitModalState(-1);
                return;
            }
            if (peer != nullptr && box->isShowing() && !peer->isFocused())
                peer->grabFocus();
            juce::Timer::callAfterDelay(10, pressWhenShown);
            return;
        }
        if (auto* button = dynamic_cast<juce::Button*>(focused))
            pressed.focused = button->getButtonText();
        peer->handleKeyPress(key);
    };
    juce::Timer::callAfterDelay(10, pressWhenShown);
    JuceDialogs dialogs;
    pressed.answer = dialogs.askQuestion("File changed on disk", "Replace it?", "Replace", "Cancel", nullptr,
                                         defaultButton);
    return pressed;
}

} // namespace

TEST(QuestionBox, ReturnPressesTheDefaultButtonAndEscapeAlwaysTheSecond)
{
    using Default = Dialogs::DefaultButton;
    const juce::KeyPress returnKey(juce::KeyPress::returnKey), escapeKey(juce::KeyPress::escapeKey);
    const struct {
        const char* name;
        Default defaultButton;
        juce::KeyPress key;
        const char* focused;
        bool answer;
    } cases[] = {
        {"first: Return", Default::first, returnKey, "Replace", true},
        {"first: Escape", Default::first, escapeKey, "Replace", false},
        {"second: Return", Default::second, returnKey, "Cancel", false},
        {"second: Escape", Default::second, escapeKey, "Cancel", false},
        {"second: the first's letter", Default::second, juce::KeyPress('r'), "Cancel", true},
        {"second: its own letter", Default::second, juce::KeyPress('c'), "Cancel", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Pressed pressed = askAndPress(c.defaultButton, c.key);
        EXPECT_EQ(pressed.focused, c.focused);
        EXPECT_EQ(pressed.answer, c.answer);
    }
}
