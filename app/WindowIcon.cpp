// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowIcon.h"

#include "IconSvg.h"

namespace {
// Large enough for a window switcher; the window manager scales it down for title and task bars.
constexpr int kIconSize = 128;
} // namespace

juce::Image programIcon(int size)
{
    juce::Image image(juce::Image::ARGB, size, size, true);
    // Drawn over the SVG's whole canvas, margins included (its drawing alone would fill the image).
    const auto svg = juce::XmlDocument::parse(juce::String::fromUTF8(kIconSvg, static_cast<int>(sizeof(kIconSvg) - 1)));
    const float canvas = svg != nullptr ? static_cast<float>(svg->getDoubleAttribute("width")) : 0.0f;
    if (const auto drawing = svg != nullptr && canvas > 0 ? juce::Drawable::createFromSVG(*svg) : nullptr) {
        juce::Graphics g(image);
        drawing->draw(g, 1.0f, juce::AffineTransform::scale(static_cast<float>(size) / canvas));
    }
    return image;
}

void showProgramIcon(juce::ComponentPeer& peer)
{
    peer.setIcon(programIcon(kIconSize));
}

IconDocumentWindow::IconDocumentWindow(const juce::String& name, juce::Colour background, int requiredButtons)
    : juce::DocumentWindow(name, background, requiredButtons, true)
{
    // The base's constructor made the first peer, before the override below was in place.
    if (auto* peer = getPeer())
        showProgramIcon(*peer);
}

juce::ComponentPeer* IconDocumentWindow::createNewPeer(int styleFlags, void* nativeWindowToAttachTo)
{
    juce::ComponentPeer* peer = juce::DocumentWindow::createNewPeer(styleFlags, nativeWindowToAttachTo);
    if (peer != nullptr)
        showProgramIcon(*peer);
    return peer;
}
