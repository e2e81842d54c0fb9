// SPDX-License-Identifier: GPL-3.0-or-later
// The scale the desktop asks for (GDK_SCALE, Xft.dpi) on top of the framework's own.
#include "DesktopScale.h"

#include <gtest/gtest.h>

TEST(DesktopScale, GdkScaleOrXftDpiAreAppliedBeyondWhatTheFrameworkScalesAlready)
{
    const struct {
        const char* gdk;
        const char* dpi;
        double framework, extra;
    } cases[] = {
        {"", "", 1.0, 1.0},
        {"2", "", 1.0, 2.0},
        {" 2 ", "96", 1.0, 2.0},   // GDK_SCALE wins over Xft.dpi
        {"2", "", 2.0, 1.0},       // the framework scales by 2 already (the desktop's own setting)
        {"3", "", 2.0, 1.5},
        {"1", "192", 2.0, 1.0},    // never smaller than the framework makes it
        {"", "192", 1.0, 2.0},
        {"", "144", 1.0, 1.5},
        {"", "120", 1.0, 1.25},
        {"", "96", 1.0, 1.0},
        {"", "72", 1.0, 1.0},      // less than 96 dpi: not shrunk
        {"0", "", 1.0, 1.0},       // nonsense is ignored
        {"two", "192", 1.0, 2.0},  // and the next source asked
        {"1.5", "", 1.0, 1.0},
        {"", "lots", 1.0, 1.0},
        {"", "100000", 1.0, 1.0},
        {"99", "", 1.0, 8.0},      // at most 8
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(extraDesktopScale(c.gdk, c.dpi, c.framework), c.extra)
            << "GDK_SCALE '" << c.gdk << "', Xft.dpi '" << c.dpi << "', framework " << c.framework;
}
