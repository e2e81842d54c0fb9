// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowPlacement.h"

#include <sstream>

juce::Point<int> fittedMinimum(juce::Point<int> minimumSize, juce::Rectangle<int> area)
{
    return {std::min(minimumSize.x, area.getWidth()), std::min(minimumSize.y, area.getHeight())};
}

namespace {

// Moved (not resized) so that it lies wholly inside the area; the size already fits it.
juce::Rectangle<int> inside(juce::Rectangle<int> r, juce::Rectangle<int> area)
{
    const int x = std::clamp(r.getX(), area.getX(), area.getRight() - r.getWidth());
    const int y = std::clamp(r.getY(), area.getY(), area.getBottom() - r.getHeight());
    return r.withPosition(x, y);
}

} // namespace

juce::Rectangle<int> WindowPlacement::bounds() const
{
    const juce::Point<int> least = fittedMinimum(minimumSize, area);
    const juce::Point<int> wanted = remembered ? remembered->getBottomRight() - remembered->getPosition() : preferredSize;
    const int width = std::clamp(wanted.x, least.x, area.getWidth());
    const int height = std::clamp(wanted.y, least.y, area.getHeight());
    juce::Rectangle<int> r(width, height);

    if (previous) {
        // Down and to the right of the one before; back to the area's top left corner when that
        // would leave the area, and one step on from there when the one before stands there.
        r.setPosition(previous->getPosition() + juce::Point<int>(kCascade, kCascade));
        if (r.getRight() > area.getRight() || r.getBottom() > area.getBottom()) {
            r.setPosition(area.getPosition());
            if (r.getPosition() == previous->getPosition())
                r.translate(kCascade / 2, kCascade / 2);
        }
        return inside(r, area);
    }
    if (remembered)
        return inside(r.withPosition(remembered->getPosition()), area);
    return r.withCentre(area.getCentre());
}

std::string boundsText(juce::Rectangle<int> bounds)
{
    std::ostringstream text;
    text << bounds.getX() << ' ' << bounds.getY() << ' ' << bounds.getWidth() << ' ' << bounds.getHeight();
    return text.str();
}

std::optional<juce::Rectangle<int>> boundsFromText(const std::string& text)
{
    std::istringstream in(text);
    int x = 0, y = 0, w = 0, h = 0;
    if (!(in >> x >> y >> w >> h) || w <= 0 || h <= 0)
        return std::nullopt;
    in >> std::ws;
    if (!in.eof())
        return std::nullopt;
    return juce::Rectangle<int>(x, y, w, h);
}
