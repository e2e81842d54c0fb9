// SPDX-License-Identifier: GPL-3.0-or-later
// The main window as the program builds it: title, fixed content size, title-bar buttons, keys.
#include "AppTestSupport.h"

#include "CommandTable.h"
#include "TabrelApplication.h"

TEST(MainWindow, IsAFixedTabrelWindowAroundThe540By280Content)
{
    // The settings file lies in a folder of the test's own, so the user's settings are neither
    // read nor changed.
    const juce::File dir = uniqueTempDirectory("tabrel-window");
    auto drivers = makeDefaultMidiDrivers(emulatorBackend(std::make_shared<Dss1Emulator>()), false);
    ScriptedDialogs dialogs;
    {
        // The window lives in an inner block, so it is gone before the folder holding its settings
        // file is deleted.
        TabrelApplication::MainWindow window(*drivers, dialogs, dir.getChildFile("Tabrel.config"));
        EXPECT_EQ(window.getName(), "Tabrel");
        EXPECT_TRUE(window.isVisible());
        EXPECT_TRUE(window.isOnDesktop());
        EXPECT_FALSE(window.isResizable());
        EXPECT_FALSE(window.isUsingNativeTitleBar());
        EXPECT_EQ(window.getBackgroundColour(), juce::Colour(0xFFD3D3D3u));
        EXPECT_EQ(window.getContentComponent()->getBounds().getWidth(), 540);
        EXPECT_EQ(window.getContentComponent()->getBounds().getHeight(), 280);
        // The height is the content's 280 plus the title bar and the border above and below. The
        // top border is counted twice, so the two must be equally thick.
        EXPECT_EQ(window.getHeight(), 280 + window.getTitleBarHeight() + 2 * window.getBorderThickness().getTop());
        EXPECT_EQ(window.getMinimiseButton() != nullptr, true);
        EXPECT_EQ(window.getMaximiseButton(), nullptr);
        EXPECT_NE(window.getCloseButton(), nullptr);
        const auto centre = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea.getCentre();
        // One pixel of difference is allowed because halving an odd width or screen size rounds.
        EXPECT_LE(std::abs(window.getBounds().getCentreX() - centre.getX()), 1);
        // Not modified: closing asks nothing (and, without an application object, does nothing else).
        window.closeButtonPressed();
        EXPECT_TRUE(dialogs.questions.empty());
    }
    dir.deleteRecursively();
}
