// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "WaveformPeaks.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// One sound's waveform with its loop: the loop's stretch shaded and its ends marked, labelled only
// when the multisound plays its loops (dimmed otherwise). Scrolls with the scroll bar (or a
// sideways or Shift+wheel), zooms with the wheel around the pointer, or with zoomIn / zoomOut /
// showAll. Drawing reads the min/max per pixel column of WaveformPeaks, which are worked out once
// for each view.
class WaveformView : public juce::Component, private juce::ScrollBar::Listener {
public:
    static constexpr int kScrollBarHeight = 14;

    WaveformView();
    ~WaveformView() override;

    // The sound's samples (full scale +-1) and its loop [loopStart, loopEnd); no loop when equal.
    void setSound(std::vector<float> samples, std::size_t loopStart, std::size_t loopEnd, bool loopPlays);
    void clear();

    void zoomIn();
    void zoomOut();
    void showAll();
    // The first sample shown and samples per pixel column.
    double firstSample() const { return first; }
    double samplesPerPixel() const { return spp; }
    void scrollTo(double firstSample);

    // Draws only the waveform area (no children): what the benchmark times.
    void paintWave(juce::Graphics& g);

    void paint(juce::Graphics& g) override;
    void resized() override;
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

private:
    void scrollBarMoved(juce::ScrollBar*, double newRangeStart) override;
    void zoomAround(double factor, double pixel);
    void clampView();
    void updateScrollBar();
    int waveWidth() const { return getWidth(); }
    int waveHeight() const { return getHeight() - kScrollBarHeight; }

    std::unique_ptr<WaveformPeaks> peaks;
    std::size_t loopStart = 0, loopEnd = 0;
    bool loopPlays = false;
    double first = 0, spp = 1;
    juce::ScrollBar scrollBar{false};
};
