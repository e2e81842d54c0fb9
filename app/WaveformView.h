// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "WaveformPeaks.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// One sound's waveform with its loop: the loop's stretch shaded and its ends marked, labelled only
// when the multisound plays its loops (dimmed otherwise). A ruler above it counts the words (and
// the seconds, given the rate); the word under the pointer is marked and its place and value shown. Scrolls with the scroll bar (or a
// sideways or Shift+wheel), zooms with the wheel around the pointer, or with zoomIn / zoomOut /
// showAll. Drawing reads the min/max per pixel column of WaveformPeaks, which are worked out once
// for each view.
class WaveformView : public juce::Component, private juce::ScrollBar::Listener {
public:
    static constexpr int kScrollBarHeight = 14;
    static constexpr int kRulerHeight = 18;

    WaveformView();
    ~WaveformView() override;

    // The sound's samples (full scale +-1) and its loop [loopStart, loopEnd); no loop when equal.
    // The rate (words a second) puts seconds on the ruler; 0 leaves them out.
    void setSound(std::vector<float> samples, std::size_t loopStart, std::size_t loopEnd, bool loopPlays,
                  int sampleRate = 0);
    void clear();

    void zoomIn();
    void zoomOut();
    void showAll();
    // The first sample shown and samples per pixel column.
    double firstSample() const { return first; }
    double samplesPerPixel() const { return spp; }
    void scrollTo(double firstSample);

    // The pointer at this x of the view (-1: gone), as the mouse moves it; and what is shown of
    // the word under it: "Word 1200 (0.0375 s): -512", the value in the instrument's 12 bits.
    void setPointer(int x);
    juce::String pointerText() const;
    // The ruler's step in words: 1, 2 or 5 times a power of ten, at least 100 pixels apart.
    double rulerStep() const;

    // Draws only the waveform area (no children): what the benchmark times.
    void paintWave(juce::Graphics& g);

    void paint(juce::Graphics& g) override;
    void resized() override;
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void mouseMove(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;

private:
    void scrollBarMoved(juce::ScrollBar*, double newRangeStart) override;
    void zoomAround(double factor, double pixel);
    void clampView();
    void updateScrollBar();
    int waveWidth() const { return getWidth(); }
    int waveHeight() const { return getHeight() - kScrollBarHeight - kRulerHeight; }
    void paintRuler(juce::Graphics& g);

    std::unique_ptr<WaveformPeaks> peaks;
    std::size_t loopStart = 0, loopEnd = 0;
    bool loopPlays = false;
    int rate = 0;
    int pointerX = -1;
    double first = 0, spp = 1;
    juce::ScrollBar scrollBar{false};
};
