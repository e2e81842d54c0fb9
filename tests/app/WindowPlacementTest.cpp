// SPDX-License-Identifier: GPL-3.0-or-later
// Where a System window opens: wholly on its screen, at the size it was left at or the one it
// prefers, and beside the one before it; and how the System windows keep and use that place.
#include "AppTestSupport.h"
#include "FakeAuditionOutput.h"

#include "Settings.h"
#include "SystemWindows.h"
#include "WindowPlacement.h"

#include "Disk.h"

#include "SyntheticSystem.h"

namespace {

using R = juce::Rectangle<int>;

} // namespace

TEST(WindowPlacement, OpensWhollyInsideTheAreaAtTheSizeLeftOrPreferredAndBesideTheOneBefore)
{
    const R netbook(0, 0, 1024, 600), large(0, 0, 1600, 1000), second(1600, 0, 1280, 1024);
    const juce::Point<int> preferred(1008, 754), least(908, 554);
    const struct {
        const char* name;
        R area;
        std::optional<R> remembered, previous;
        R expected;
    } cases[] = {
        // The whole preferred height does not fit 600: the window takes the screen's height.
        {"too tall for the screen", netbook, {}, {}, R(8, 0, 1008, 600)},
        {"centred where it fits", large, {}, {}, R(296, 123, 1008, 754)},
        {"centred on the second screen", second, {}, {}, R(1736, 135, 1008, 754)},
        {"where it was left", large, R(100, 50, 1200, 800), {}, R(100, 50, 1200, 800)},
        {"left partly off the screen: moved back onto it", large, R(900, 700, 1000, 600), {}, R(600, 400, 1000, 600)},
        {"left larger than this screen: as large as it", netbook, R(0, 0, 1500, 900), {}, R(0, 0, 1024, 600)},
        {"left smaller than its least: its least", large, R(10, 10, 300, 200), {}, R(10, 10, 908, 554)},
        {"left on another screen: onto this one", large, R(2000, 100, 1008, 754), {}, R(592, 100, 1008, 754)},
        {"beside the one before", large, {}, R(296, 123, 1008, 754), R(328, 155, 1008, 754)},
        {"the one before at the bottom: from the top left", netbook, {}, R(8, 0, 1008, 600), R(0, 0, 1008, 600)},
        {"beside the one before, both at their least", netbook, R(0, 0, 908, 554), R(0, 0, 908, 554),
         R(32, 32, 908, 554)},
        {"the one before fills the top left: a step on", netbook, R(0, 0, 1008, 600), R(0, 0, 1008, 600),
         R(16, 0, 1008, 600)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const WindowPlacement placement{c.area, preferred, least, c.remembered, c.previous};
        const R bounds = placement.bounds();
        EXPECT_EQ(bounds, c.expected);
        EXPECT_TRUE(c.area.contains(bounds));
    }
    // A screen smaller than the least size: the least is the screen.
    EXPECT_EQ(fittedMinimum(least, R(0, 0, 800, 500)), juce::Point<int>(800, 500));
    EXPECT_EQ((WindowPlacement{R(0, 0, 800, 500), preferred, least, {}, {}}.bounds()), R(0, 0, 800, 500));
}

TEST(WindowPlacement, BoundsAreKeptAsFourNumbers)
{
    EXPECT_EQ(boundsText(R(-20, 30, 1008, 754)), "-20 30 1008 754");
    EXPECT_EQ(boundsFromText("-20 30 1008 754"), R(-20, 30, 1008, 754));
    for (const char* bad : {"", "1 2 3", "1 2 0 4", "1 2 3 -4", "a b c d", "1 2 3 4 5", "1 2 3 4x"})
        EXPECT_EQ(boundsFromText(bad), std::nullopt) << bad;
}

TEST(SystemWindows, ASecondWindowOpensBesideTheFirstAndTheLastPlaceIsKept)
{
    FakeAuditionOutput audio;
    ScriptedDialogs dialogs;
    juce::PropertySet settings;
    SystemWindows windows(audio, dialogs, settings);
    Disk disk("Disk");
    for (const char* name : {"A", "B"}) {
        SystemImage image = makeImage(name, {makeMultisound("STRINGS1", {{3000, 127, 60, 0, 3000, 0}})});
        disk.addSystem(image);
    }
    const R area = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;

    windows.show(disk, 0);
    SystemWindow& first = *windows.windowAt(0);
    EXPECT_TRUE(area.contains(first.getBounds())) << first.getBounds().toString();
    EXPECT_TRUE(first.isResizable());
    windows.show(disk, 1);
    SystemWindow& second = *windows.windowAt(1);
    EXPECT_TRUE(area.contains(second.getBounds()));
    EXPECT_NE(second.getPosition(), first.getPosition());

    // Moved and resized: kept in the settings, and the next window opens there.
    const R left = first.getBounds().withSize(first.getWidth() - 50, first.getHeight() - 30).withPosition(area.getPosition());
    first.setBounds(left);
    EXPECT_EQ(boundsFromText(settingString(settings, SettingsKeys::systemWindow)), left);
    // The content follows the window and lays out its parts inside itself.
    SystemViewComponent& view = first.view();
    EXPECT_EQ(view.getWidth(), left.getWidth() - (second.getWidth() - SystemViewComponent::kWidth));
    for (juce::Component* part : std::initializer_list<juce::Component*>{&view.waveform, &view.statusLabel, &view.removeButton})
        EXPECT_TRUE(view.getLocalBounds().contains(part->getBounds())) << part->getBounds().toString();
    windows.closeAll();
    windows.show(disk, 1);
    EXPECT_EQ(windows.windowAt(0)->getBounds(), left);
}
