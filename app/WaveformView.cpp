// SPDX-License-Identifier: GPL-3.0-or-later
#include "WaveformView.h"

#include <cmath>

namespace {
// Draws one sound's waveform under a ruler and turns wheel, scroll bar and pointer input into a
// view of it. The view is two numbers, first (the sample at the left edge) and spp (samples per
// pixel), and painting, ruler and pointer text all convert between pixels and samples with them.
// Zooming and scrolling set these numbers and then go through clampView, which keeps the view
// inside the sound, moves the scroll bar to match and asks for a repaint. With no sound loaded
// peaks is null, which the methods test before reading samples.
const juce::Colour kBackground{0xFF1E2A33};
const juce::Colour kWave{0xFF87CEFA};
// The leading byte is alpha, so the shade is translucent and the centre line drawn before it stays
// visible.
const juce::Colour kLoopShade{0x3038D07F};
const juce::Colour kLoopMark{0xFFFFB347};
constexpr double kMostZoom = 1.0 / 16.0; // 16 pixels per sample at most
} // namespace

WaveformView::WaveformView()
{
    scrollBar.setAutoHide(false);
    scrollBar.addListener(this);
    addAndMakeVisible(scrollBar);
}

WaveformView::~WaveformView()
{
    scrollBar.removeListener(this);
}

// The new peaks must be in place before showAll, which takes the zoom from their size. The view is
// reset for each sound, while the pointer position is kept.
void WaveformView::setSound(std::vector<float> samples, std::size_t start, std::size_t end, bool plays, int sampleRate)
{
    peaks = std::make_unique<WaveformPeaks>(std::move(samples));
    loopStart = start;
    loopEnd = end;
    loopPlays = plays;
    rate = sampleRate;
    showAll();
}

void WaveformView::setPointer(int x)
{
    pointerX = x;
    repaint();
}

// Maps the pointer's pixel to a word through first and spp, rounding down. Empty when there is no
// sound, or when the pointer is outside the view or past the last word, so peaks->at is only
// reached with a valid index.
juce::String WaveformView::pointerText() const
{
    if (!peaks || pointerX < 0 || pointerX >= waveWidth())
        return {};
    const double at = first + pointerX * spp;
    if (at < 0 || at >= static_cast<double>(peaks->size()))
        return {};
    const auto word = static_cast<std::size_t>(at);
    juce::String text = "Word " + juce::String(static_cast<juce::int64>(word));
    if (rate > 0)
        text << " (" << juce::String(static_cast<double>(word) / rate, 4) << " s)";
    // The player's samples are the 12-bit words over 2048.
    return text << ": " << juce::String(static_cast<int>(std::lround(peaks->at(word) * 2048.0f)));
}

// Climbs the 1-2-5 series until a step spans at least 100 pixels. At spp 20 it stops at 2000,
// since 2000 / 20 = 100, where 1000 would give only 50. The count of 30 bounds the loop.
double WaveformView::rulerStep() const
{
    double step = 1;
    for (int i = 0; step / spp < 100.0 && i < 30; ++i)
        step *= (i % 3 == 1) ? 2.5 : 2.0; // 1, 2, 5, 10, 20, 50, ...
    return step;
}

void WaveformView::mouseMove(const juce::MouseEvent& e)
{
    // Over the ruler or the scroll bar the pointer counts as gone.
    setPointer(e.y >= kRulerHeight && e.y < kRulerHeight + waveHeight() ? e.x : -1);
}

void WaveformView::mouseExit(const juce::MouseEvent&)
{
    setPointer(-1);
}

void WaveformView::clear()
{
    peaks.reset();
    loopStart = loopEnd = 0;
    first = 0;
    spp = 1;
    updateScrollBar();
    repaint();
}

void WaveformView::showAll()
{
    first = 0;
    spp = peaks && waveWidth() > 0 ? std::max(kMostZoom, static_cast<double>(peaks->size()) / waveWidth()) : 1.0;
    clampView();
}

void WaveformView::zoomIn()
{
    zoomAround(0.5, waveWidth() / 2.0);
}

void WaveformView::zoomOut()
{
    zoomAround(2.0, waveWidth() / 2.0);
}

// Scales spp by factor while the sample under pixel stays where it is. With first 1000, spp 10 and
// pixel 200 the anchor is sample 3000; factor 0.5 gives spp 5 and first 3000 - 200 * 5 = 2000.
// clampView may still shift the result at the ends of the sound.
void WaveformView::zoomAround(double factor, double pixel)
{
    if (!peaks)
        return;
    const double anchor = first + pixel * spp;
    // The widest zoom shows the whole sound. It is never below kMostZoom, even for a very short
    // sound, so the clamp's limits stay in order.
    const double whole = std::max(kMostZoom, static_cast<double>(peaks->size()) / std::max(1, waveWidth()));
    spp = std::clamp(spp * factor, kMostZoom, whole);
    first = anchor - pixel * spp;
    clampView();
}

void WaveformView::scrollTo(double firstSample)
{
    first = firstSample;
    clampView();
}

void WaveformView::clampView()
{
    const double shown = spp * waveWidth();
    const double size = peaks ? static_cast<double>(peaks->size()) : 0.0;
    // Within a millionth of a word of the whole sound is the whole sound (rounding of spp).
    first = shown >= size - 1e-6 ? 0.0 : std::clamp(first, 0.0, size - shown);
    updateScrollBar();
    repaint();
}

void WaveformView::updateScrollBar()
{
    const double size = peaks ? static_cast<double>(peaks->size()) : 0.0;
    // At least 1 long, so that an empty or absent sound still gives the bar a valid range. No
    // notification is sent, or setting the bar from clampView would come back through
    // scrollBarMoved.
    scrollBar.setRangeLimits(0.0, std::max(1.0, size), juce::dontSendNotification);
    scrollBar.setCurrentRange(first, std::min(std::max(1.0, size), spp * waveWidth()), juce::dontSendNotification);
}

void WaveformView::scrollBarMoved(juce::ScrollBar*, double newRangeStart)
{
    first = newRangeStart;
    clampView();
}

void WaveformView::resized()
{
    scrollBar.setBounds(0, getHeight() - kScrollBarHeight, getWidth(), kScrollBarHeight);
    // Factor 1 keeps the left sample and only fits spp to the new width: 8000 words shown whole at
    // 400 pixels have spp 20, which drops to 10 at 800 pixels.
    if (peaks)
        zoomAround(1.0, 0.0);
}

void WaveformView::mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (!peaks)
        return;
    const float sideways = e.mods.isShiftDown() ? wheel.deltaY : wheel.deltaX;
    // A full unit of wheel movement scrolls 120 pixels' worth of samples, so the speed on screen
    // is the same at every zoom.
    if (sideways != 0.0f)
        scrollTo(first - sideways * 120.0 * spp);
    else if (wheel.deltaY != 0.0f)
        zoomAround(wheel.deltaY > 0 ? 0.8 : 1.25, e.x);
}

void WaveformView::paint(juce::Graphics& g)
{
    paintRuler(g);
    juce::Graphics::ScopedSaveState state(g);
    // paintWave draws from y = 0, so the origin moves below the ruler; the saved state puts it
    // back afterwards.
    g.setOrigin(0, kRulerHeight);
    paintWave(g);
}

void WaveformView::paintRuler(juce::Graphics& g)
{
    const int width = waveWidth();
    g.setColour(kBackground.darker(0.5f));
    g.fillRect(0, 0, width, kRulerHeight);
    g.setFont(10.0f);
    if (peaks) {
        const double step = rulerStep();
        // Starts at the first multiple of step in view: with first 1234 and step 500 that is 1500.
        for (double at = std::ceil(first / step) * step; at < first + width * spp && at <= peaks->size(); at += step) {
            const float x = static_cast<float>((at - first) / spp);
            g.setColour(juce::Colours::lightgrey);
            g.fillRect(x, static_cast<float>(kRulerHeight - 6), 1.0f, 6.0f);
            juce::String label(static_cast<juce::int64>(at));
            if (rate > 0)
                label << " | " << juce::String(at / rate, at / rate < 1.0 ? 3 : 2) << " s";
            g.drawText(label, static_cast<int>(x) + 3, 1, 110, kRulerHeight - 3, juce::Justification::centredLeft);
        }
        // Minor ticks: five to a step.
        g.setColour(juce::Colours::grey);
        for (double at = std::ceil(first / (step / 5)) * (step / 5); at < first + width * spp; at += step / 5)
            g.fillRect(static_cast<float>((at - first) / spp), static_cast<float>(kRulerHeight - 3), 1.0f, 3.0f);
    }
    const juce::String pointer = pointerText();
    // Drawn last, on its own background, so that it covers any ruler labels beneath it.
    if (pointer.isNotEmpty()) {
        const int textWidth = 190;
        g.setColour(kBackground.darker(0.5f));
        g.fillRect(width - textWidth, 0, textWidth, kRulerHeight);
        g.setColour(juce::Colours::white);
        g.drawText(pointer, width - textWidth, 1, textWidth - 4, kRulerHeight - 3, juce::Justification::centredRight);
    }
}

void WaveformView::paintWave(juce::Graphics& g)
{
    const int width = waveWidth(), height = waveHeight();
    g.setColour(kBackground);
    g.fillRect(0, 0, width, height);
    const float mid = height / 2.0f;
    g.setColour(kBackground.brighter(0.4f));
    g.drawHorizontalLine(static_cast<int>(mid), 0.0f, static_cast<float>(width));
    if (!peaks) {
        g.setColour(juce::Colours::lightgrey);
        g.setFont(14.0f);
        g.drawText("Select a sound to see its waveform.", 0, 0, width, height, juce::Justification::centred);
        return;
    }

    const auto toX = [&](double sample) { return static_cast<float>((sample - first) / spp); };
    if (loopEnd > loopStart) {
        const float x0 = std::max(0.0f, toX(static_cast<double>(loopStart)));
        const float x1 = std::min(static_cast<float>(width), toX(static_cast<double>(loopEnd)));
        // False when the loop lies wholly outside the view, as both ends were cut to its edges.
        if (x1 > x0) {
            g.setColour(loopPlays ? kLoopShade : kLoopShade.withMultipliedAlpha(0.5f));
            g.fillRect(x0, 0.0f, x1 - x0, static_cast<float>(height));
        }
    }

    const float scale = (height / 2.0f - 2.0f);
    g.setColour(kWave);
    const std::vector<WaveformPeaks::Column>& columns = peaks->columns(first, spp, width);
    for (int x = 0; x < width; ++x) {
        const WaveformPeaks::Column& c = columns[static_cast<std::size_t>(x)];
        // An empty column, past the end of the sound.
        if (c.low > c.high)
            continue;
        const float top = mid - c.high * scale, bottom = mid - c.low * scale;
        // At least one pixel high, so that silence or a constant level still shows as a line.
        g.fillRect(static_cast<float>(x), top, 1.0f, std::max(1.0f, bottom - top));
    }

    // A loop that the multisound does not play keeps its points visible, dimmed, but is not
    // labelled as a loop.
    if (loopEnd > loopStart) {
        g.setColour(loopPlays ? kLoopMark : kLoopMark.withMultipliedAlpha(0.5f));
        g.setFont(11.0f);
        for (const auto& [at, label] : {std::pair{loopStart, "loop start"}, std::pair{loopEnd, "loop end"}}) {
            const float x = toX(static_cast<double>(at));
            if (x < -1.0f || x > static_cast<float>(width) + 1.0f)
                continue;
            g.fillRect(x - 0.5f, 0.0f, 1.5f, static_cast<float>(height));
            if (!loopPlays)
                continue;
            // Beside the mark, on whichever side has room.
            if (x + 84.0f <= static_cast<float>(width))
                g.drawText(label, static_cast<int>(x) + 3, 2, 80, 14, juce::Justification::centredLeft);
            else
                g.drawText(label, static_cast<int>(x) - 83, 2, 80, 14, juce::Justification::centredRight);
        }
    }

    if (pointerX >= 0 && pointerX < width) {
        g.setColour(juce::Colours::white.withAlpha(0.6f));
        g.fillRect(static_cast<float>(pointerX), 0.0f, 1.0f, static_cast<float>(height));
    }
}
