// SPDX-License-Identifier: GPL-3.0-or-later
#include "LoopSeamView.h"

#include <cmath>

namespace {
// Copies the words on both sides of a loop's seam and draws them as one enlarged curve. setLoop
// takes its own copy, so painting does not depend on the caller's samples afterwards; an empty
// copy means there is no loop, and paint then shows a message instead. Both sides have the same
// number of words, which keeps the seam in the middle of the view.
const juce::Colour kBackground{0xFF1E2A33};
const juce::Colour kWave{0xFF87CEFA};
const juce::Colour kSeam{0xFFFFB347};
constexpr int kTitleHeight = 16;
} // namespace

void LoopSeamView::setLoop(const std::vector<float>& samples, std::size_t loopStart, std::size_t loopEnd, bool loopPlays)
{
    shown.clear();
    seamAt = 0;
    plays = loopPlays;
    // After this cut a loop that starts at or past the end of the samples fails the next test and
    // shows as no loop, so the copies stay within the samples.
    loopEnd = std::min(loopEnd, samples.size());
    if (loopEnd > loopStart) {
        // A loop [100, 1000) shows words 976 to 999, then 100 to 123, with the seam at 24. A loop
        // [100, 110) shows its ten words twice, with the seam at 10.
        const std::size_t n = std::min<std::size_t>(kWords, loopEnd - loopStart);
        shown.assign(samples.begin() + static_cast<std::ptrdiff_t>(loopEnd - n),
                     samples.begin() + static_cast<std::ptrdiff_t>(loopEnd));
        seamAt = shown.size();
        shown.insert(shown.end(), samples.begin() + static_cast<std::ptrdiff_t>(loopStart),
                     samples.begin() + static_cast<std::ptrdiff_t>(loopStart + n));
    }
    repaint();
}

void LoopSeamView::clear()
{
    shown.clear();
    seamAt = 0;
    repaint();
}

void LoopSeamView::paint(juce::Graphics& g)
{
    g.fillAll(kBackground);
    const int width = getWidth(), height = getHeight();
    g.setFont(11.0f);
    if (shown.empty()) {
        g.setColour(juce::Colours::lightgrey);
        g.drawFittedText("No loop: nothing comes round.", 4, 0, width - 8, height, juce::Justification::centred, 3);
        return;
    }
    g.setColour(plays ? kSeam : kSeam.withMultipliedAlpha(0.6f));
    g.drawText("loop end", 4, 1, width / 2 - 8, kTitleHeight - 2, juce::Justification::centredRight);
    g.drawText("loop start", width / 2 + 4, 1, width / 2 - 8, kTitleHeight - 2, juce::Justification::centredLeft);

    // The floor keeps silence from dividing by zero and limits the enlargement to 64 times.
    float loudest = 1.0f / 64.0f;
    for (float w : shown)
        loudest = std::max(loudest, std::abs(w));
    const float top = kTitleHeight + 4.0f, bottom = height - 6.0f, mid = (top + bottom) / 2;
    const float yScale = (bottom - top) / 2 / loudest;
    const float xStep = static_cast<float>(width) / static_cast<float>(shown.size());
    // Each word sits in the middle of its step: with 48 words across 480 pixels, words 23 and 24
    // fall at 235 and 245, on either side of the seam at 240. Subtracting puts positive samples
    // above the middle line.
    const auto point = [&](std::size_t i) { return juce::Point<float>((i + 0.5f) * xStep, mid - shown[i] * yScale); };

    g.setColour(kBackground.brighter(0.4f));
    g.drawHorizontalLine(static_cast<int>(mid), 0.0f, static_cast<float>(width));
    const float seamX = seamAt * xStep;
    g.setColour(plays ? kSeam : kSeam.withMultipliedAlpha(0.6f));
    g.fillRect(seamX - 0.5f, static_cast<float>(kTitleHeight), 1.5f, static_cast<float>(height - kTitleHeight));

    juce::Path line;
    line.startNewSubPath(point(0));
    for (std::size_t i = 1; i < shown.size(); ++i)
        line.lineTo(point(i));
    g.setColour(kWave);
    g.strokePath(line, juce::PathStrokeType(1.5f));
    const float dot = std::clamp(xStep / 2, 2.0f, 5.0f);
    for (std::size_t i = 0; i < shown.size(); ++i)
        g.fillEllipse(juce::Rectangle<float>(dot, dot).withCentre(point(i)));
    // The enlargement is shown only when there is some to speak of: a loudest word of 0.25 gives
    // "x4.0".
    if (loudest < 0.99f) {
        g.setColour(juce::Colours::lightgrey);
        g.drawText("x" + juce::String(1.0f / loudest, 1), 4, height - 16, 60, 14, juce::Justification::centredLeft);
    }
}
