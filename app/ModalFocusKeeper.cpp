// SPDX-License-Identifier: GPL-3.0-or-later
#include "ModalFocusKeeper.h"

#if defined(__linux__) || defined(__FreeBSD__)
#include <juce_gui_basics/juce_gui_basics.h>

namespace {

// Below what a person notices between opening a dialog and typing into it.
constexpr int kLookEveryMs = 50;

} // namespace

struct ModalFocusKeeper::Impl : juce::Timer {
    Impl() { startTimer(kLookEveryMs); }
    ~Impl() override { stopTimer(); }

    void timerCallback() override
    {
        auto* dialog = dynamic_cast<juce::TopLevelWindow*>(juce::Component::getCurrentlyModalComponent());
        if (dialog == nullptr || !dialog->isShowing())
            return;
        auto* peer = dialog->getPeer();
        if (peer == nullptr || peer->isFocused())
            return;
        // Only when the focus is on one of this program's own windows, which the dialog blocks.
        for (int i = juce::ComponentPeer::getNumPeers(); --i >= 0;)
            if (auto* other = juce::ComponentPeer::getPeer(i); other != peer && other->isFocused()) {
                peer->grabFocus();
                return;
            }
    }
};

ModalFocusKeeper::ModalFocusKeeper() : impl(std::make_unique<Impl>()) {}
#else
struct ModalFocusKeeper::Impl {};
ModalFocusKeeper::ModalFocusKeeper() = default;
#endif

ModalFocusKeeper::~ModalFocusKeeper() = default;
