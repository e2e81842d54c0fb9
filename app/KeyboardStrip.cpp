// SPDX-License-Identifier: GPL-3.0-or-later
#include "KeyboardStrip.h"

#include "KeyNames.h"

namespace {

// Paints a strip of keys coloured by sound and turns mouse movements into key-down and key-up
// callbacks. Mouse events go through keyAt to press, which lets go of the previous key before it
// starts the next. mouseKey holds the one key the mouse is playing, while shownDown holds whatever
// is drawn as played, including keys marked from outside through setKeyDown. The setters store
// their value and ask for a repaint; paint works everything out again from that state.
const juce::Colour kSoundColours[] = {juce::Colour(0xFF87CEFA), juce::Colour(0xFFFFD27F), juce::Colour(0xFFA8E0A0),
                                      juce::Colour(0xFFF4A8C8), juce::Colour(0xFFC8B8F0), juce::Colour(0xFFF0E68C)};
constexpr int kLabelHeight = 14;

bool isBlack(int key)
{
    // Counted from C: 61 % 12 = 1 is a black key, 60 % 12 = 0 a white one.
    const int n = key % 12;
    return n == 1 || n == 3 || n == 6 || n == 8 || n == 10;
}

} // namespace

void KeyboardStrip::setTunings(std::vector<SoundTuning> tunings)
{
    sounds = std::move(tunings);
    repaint();
}

void KeyboardStrip::setSelectedSound(int sound)
{
    selectedSound = sound;
    repaint();
}

void KeyboardStrip::setKeyDown(int key, bool down)
{
    // A set, not a counter: a key marked down twice goes up at the first release.
    if (down)
        shownDown.insert(key);
    else
        shownDown.erase(key);
    repaint();
}

int KeyboardStrip::keyAt(int x) const
{
    // Also keeps a zero width out of the division below; press takes the -1 as letting go.
    if (getWidth() <= 0 || x < 0 || x >= getWidth())
        return -1;
    return std::clamp(x * kKeys / getWidth(), 0, kKeys - 1);
}

juce::Rectangle<int> KeyboardStrip::keyBounds(int key) const
{
    // Each key ends where the next begins, so rounding leaves no gaps: 300 pixels wide, key 1
    // covers 2 to 4 and key 2 covers 4 to 7.
    const int x0 = key * getWidth() / kKeys, x1 = (key + 1) * getWidth() / kKeys;
    return {x0, 0, x1 - x0, getHeight() - kLabelHeight};
}

void KeyboardStrip::paint(juce::Graphics& g)
{
    const int keysHeight = getHeight() - kLabelHeight;
    for (int key = 0; key < kKeys; ++key) {
        const juce::Rectangle<int> r = keyBounds(key);
        const std::optional<int> sound = soundForKey(sounds, key);
        // The six colours repeat, so sound 7 looks like sound 1.
        juce::Colour colour = sound ? kSoundColours[static_cast<std::size_t>(*sound) % std::size(kSoundColours)]
                                    : juce::Colour(0xFFE8E8E8);
        if (isBlack(key))
            colour = colour.darker(0.35f);
        // Comes last, so a played key looks the same whether black or white.
        if (shownDown.count(key))
            colour = juce::Colour(0xFFFF8C00);
        g.setColour(colour);
        g.fillRect(r);
        g.setColour(juce::Colour(0x40000000));
        g.drawVerticalLine(r.getX(), 0.0f, static_cast<float>(keysHeight));
        if (key % 12 == 0) {
            g.setColour(juce::Colours::black);
            g.setFont(10.0f);
            g.drawText(juce::String(keyName(key)), r.getX(), keysHeight, 40, kLabelHeight, juce::Justification::centredLeft);
            g.drawVerticalLine(r.getX(), 0.0f, static_cast<float>(getHeight()));
        }
    }
    // Root keys: a dark dot at the foot of the key.
    for (const auto& tuning : sounds) {
        if (tuning.rootKey < 0 || tuning.rootKey >= kKeys)
            continue;
        const juce::Rectangle<int> r = keyBounds(tuning.rootKey);
        const float d = std::min(6.0f, static_cast<float>(r.getWidth()));
        g.setColour(juce::Colours::black);
        g.fillEllipse(static_cast<float>(r.getCentreX()) - d / 2, static_cast<float>(keysHeight) - d - 3, d, d);
    }
    if (selectedSound >= 0 && static_cast<std::size_t>(selectedSound) < sounds.size()) {
        const SoundTuning& t = sounds[static_cast<std::size_t>(selectedSound)];
        // A range of 60 to 200 is framed as 60 to 127; one whose ends are reversed gets no frame.
        const int low = std::clamp(t.lowKey, 0, kKeys - 1), high = std::clamp(t.topKey, 0, kKeys - 1);
        if (low <= high) {
            const juce::Rectangle<int> r = keyBounds(low).getUnion(keyBounds(high));
            g.setColour(juce::Colours::black);
            g.drawRect(r, 2);
        }
    }
    g.setColour(juce::Colours::darkgrey);
    g.drawRect(0, 0, getWidth(), keysHeight, 1);
}

void KeyboardStrip::press(int key)
{
    // A drag within one key must not strike it again.
    if (key == mouseKey)
        return;
    releasePressed();
    if (key < 0)
        return;
    mouseKey = key;
    setKeyDown(key, true);
    if (onKeyDown)
        onKeyDown(key);
}

void KeyboardStrip::releasePressed()
{
    if (mouseKey < 0)
        return;
    const int key = mouseKey;
    // Cleared before the callback, so that a call back into press or releasePressed finds no key
    // held.
    mouseKey = -1;
    setKeyDown(key, false);
    if (onKeyUp)
        onKeyUp(key);
}

void KeyboardStrip::mouseDown(const juce::MouseEvent& e)
{
    press(keyAt(e.x));
}

void KeyboardStrip::mouseDrag(const juce::MouseEvent& e)
{
    // Dragging off the strip releases the key; dragging back on plays the one under the mouse.
    press(keyAt(e.x));
}

void KeyboardStrip::mouseUp(const juce::MouseEvent&)
{
    releasePressed();
}
