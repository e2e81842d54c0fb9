// SPDX-License-Identifier: GPL-3.0-or-later
#include "DesktopScale.h"

#if JUCE_LINUX || JUCE_BSD
#include <X11/Xlib.h>
#endif

// Works out how much window scaling is still missing and hands it to JUCE as the global factor.
// With GDK_SCALE unset, an Xft.dpi of 144 asks for 1.5: a framework scale of 1 leaves 1.5 to
// apply, a framework scale of 2 leaves 1.
double extraDesktopScale(const juce::String& gdkScale, const juce::String& xftDpi, double frameworkScale)
{
    double wanted = 1.0;
    const juce::String gdk = gdkScale.trim();
    // Digits only, so "1.5" or "-2" is not taken and the dpi decides instead.
    if (gdk.isNotEmpty() && gdk.containsOnly("0123456789") && gdk.getIntValue() >= 1)
        wanted = gdk.getIntValue();
    else if (const double dpi = xftDpi.trim().getDoubleValue(); dpi >= 24.0 && dpi <= 960.0)
        wanted = std::round(dpi / 96.0 * 4.0) / 4.0; // in quarters, as desktops offer it
    // 72 dpi would give 0.75 and is raised to 1, so windows never shrink.
    wanted = std::clamp(wanted, 1.0, 8.0);
    if (frameworkScale <= 0.0 || wanted <= frameworkScale)
        return 1.0;
    return wanted / frameworkScale;
}

juce::String xftDpiResource()
{
#if JUCE_LINUX || JUCE_BSD
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return {};
    juce::String value;
    // Xlib owns this string and frees it with the display, so the value is copied out before
    // XCloseDisplay.
    if (const char* resources = XResourceManagerString(display)) {
        for (const juce::String& line : juce::StringArray::fromLines(juce::String::fromUTF8(resources)))
            if (line.trim().startsWith("Xft.dpi:"))
                value = line.fromFirstOccurrenceOf(":", false, false).trim();
    }
    XCloseDisplay(display);
    return value;
#else
    return {};
#endif
}

void applyDesktopScale()
{
    const juce::Displays::Display* primary = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    const double frameworkScale = primary != nullptr ? primary->scale : 1.0;
    const double extra = extraDesktopScale(juce::SystemStats::getEnvironmentVariable("GDK_SCALE", {}),
                                           xftDpiResource(), frameworkScale);
    juce::Desktop::getInstance().setGlobalScaleFactor(static_cast<float>(extra));
}
