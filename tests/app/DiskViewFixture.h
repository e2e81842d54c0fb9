// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The Disk view's fixture: the button states that the view's rules decide.
#include "AppTestSupport.h"

#include "Settings.h"

#include <ostream>

namespace diskview {

// Enabled state of Save, Save As, Send, Receive, Rename, Remove, Up, Down (New and Open are always on).
struct ButtonState {
    bool save, saveAs, send, receive, rename, remove, up, down;
    bool operator==(const ButtonState&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const ButtonState& s)
{
    return out << "save " << s.save << " saveAs " << s.saveAs << " send " << s.send << " receive " << s.receive
               << " rename " << s.rename << " remove " << s.remove << " up " << s.up << " down " << s.down;
}

inline constexpr ButtonState kNoDisk{false, false, false, false, false, false, false, false};
inline constexpr ButtonState kEmptyDisk{false, true, false, true, false, false, false, false};

} // namespace diskview

using diskview::ButtonState;
using diskview::kEmptyDisk;
using diskview::kNoDisk;

class DiskViewTest : public AppTest {
protected:
    ButtonState buttons() const
    {
        EXPECT_TRUE(button("newButton").isEnabled());
        EXPECT_TRUE(button("openButton").isEnabled());
        return {button("saveButton").isEnabled(),   button("saveAsButton").isEnabled(),
                button("sendButton").isEnabled(),   button("receiveButton").isEnabled(),
                button("renameButton").isEnabled(), button("removeButton").isEnabled(),
                button("upButton").isEnabled(),     button("downButton").isEnabled()};
    }
    int selected() const { return list().getSelectedRow(0); }
};
