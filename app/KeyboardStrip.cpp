// SPDX-License-Identifier: GPL-3.0-or-later
#include "KeyboardStrip.h"

#include "KeyNames.h"

#include <array>

namespace {

// Draws the keyboard strip and turns the mouse into key presses. keyBounds places each key from
// the count of white keys below it, paint draws from those rectangles, and keyAt goes the other
// way from a point to a key. Mouse events pass through press and releasePressed, which hold at
// most one key at a time, mark it in the set of shown keys and tell the owner through onKeyDown
// and onKeyUp. The setters only store state and ask for a repaint; paint reads it all afresh.
const juce::Colour kSoundColours[] = {juce::Colour(0xFF87CEFA), juce::Colour(0xFFFFD27F), juce::Colour(0xFFA8E0A0),
                                      juce::Colour(0xFFF4A8C8), juce::Colour(0xFFC8B8F0), juce::Colour(0xFFF0E68C)};
const juce::Colour kPressed{0xFFFF8C00};

// White keys below this key: C D E F G A B take 7 of every 12.
int whiteKeysBelow(int key)
{
    // A black key counts the white key on its left as below it, so the result is also the number
    // of the edge it straddles. Key 60 gives 60 / 12 * 7 + 0 = 35, and key 61 gives 36, the line
    // between C and D.
    static constexpr int inOctave[12] = {0, 1, 1, 2, 2, 3, 4, 4, 5, 5, 6, 6};
    return key / 12 * 7 + inOctave[key % 12];
}

} // namespace

bool KeyboardStrip::isBlack(int key)
{
    const int n = key % 12;
    return n == 1 || n == 3 || n == 6 || n == 8 || n == 10;
}

void KeyboardStrip::setTunings(std::vector<SoundTuning> tunings)
{
    // The selected sound's number is left alone even if the new list is shorter; paint checks it
    // against the size before use.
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
    // The set holds a key once however often it is shown down, so a single up clears it, whether
    // the mouse or the owner set it.
    if (down)
        shownDown.insert(key);
    else
        shownDown.erase(key);
    repaint();
}

juce::Rectangle<int> KeyboardStrip::keyBounds(int key) const
{
    const int keysHeight = getHeight() - kLabelHeight;
    // Multiplying before dividing spreads the rounding over the keyboard, and neighbours share an
    // edge, so no gap opens. At a width of 800 the first edges are 0, 10, 21 and 32, making keys
    // 10, 11 and 11 wide.
    const auto edge = [this](int white) { return white * getWidth() / kWhiteKeys; };
    const int white = whiteKeysBelow(key);
    if (!isBlack(key))
        return {edge(white), 0, edge(white + 1) - edge(white), keysHeight};
    // Astride the line between its two white neighbours, 3/5 of a white key wide, 3/5 as tall.
    const int width = std::max(2, getWidth() * 3 / (kWhiteKeys * 5));
    return {edge(white) - width / 2, 0, width, keysHeight * 3 / 5};
}

int KeyboardStrip::keyAt(juce::Point<int> p) const
{
    // The label strip below the keys counts as outside. The width test comes first because the
    // width is a divisor below.
    if (getWidth() <= 0 || p.x < 0 || p.x >= getWidth() || p.y < 0 || p.y >= getHeight() - kLabelHeight)
        return -1;
    const int white = std::clamp(p.x * kWhiteKeys / getWidth(), 0, kWhiteKeys - 1);
    // The white key under x, and the black keys on either side of it, which lie over its edges.
    const int whiteKey = white / 7 * 12 + std::array{0, 2, 4, 5, 7, 9, 11}[static_cast<std::size_t>(white % 7)];
    // The neighbours may be white or off the keyboard: for E (64) only 63 is black, and for key
    // 127 the upper neighbour would be 128. A black key is tested by its real bounds, so below its
    // foot the white key answers.
    for (const int black : {whiteKey - 1, whiteKey + 1})
        if (black >= 0 && black < kKeys && isBlack(black) && keyBounds(black).contains(p))
            return black;
    return whiteKey < kKeys ? whiteKey : -1;
}

void KeyboardStrip::paint(juce::Graphics& g)
{
    const int keysHeight = getHeight() - kLabelHeight;
    // A sound's colour is picked by its number modulo the six in the table, so sound 6 has the
    // colour of sound 0. Being pressed overrides every other colour.
    const auto colourOf = [this](int key) {
        const std::optional<int> sound = soundForKey(sounds, key);
        juce::Colour colour = sound ? kSoundColours[static_cast<std::size_t>(*sound) % std::size(kSoundColours)]
                                    : juce::Colour(0xFFF4F4F4);
        if (isBlack(key))
            colour = sound ? colour.darker(1.2f) : juce::Colour(0xFF303030);
        return shownDown.count(key) ? kPressed : colour;
    };
    g.setFont(10.0f);
    for (int key = 0; key < kKeys; ++key) {
        if (isBlack(key))
            continue;
        const juce::Rectangle<int> r = keyBounds(key);
        g.setColour(colourOf(key));
        g.fillRect(r);
        g.setColour(juce::Colour(0x60000000));
        g.drawVerticalLine(r.getX(), 0.0f, static_cast<float>(keysHeight));
        if (key % 12 == 0) { // the Cs named, under their keys
            g.setColour(juce::Colours::black);
            g.drawVerticalLine(r.getX(), static_cast<float>(keysHeight), static_cast<float>(getHeight()));
            g.drawText(juce::String(keyName(key)), r.getX() + 2, keysHeight, 40, kLabelHeight,
                       juce::Justification::centredLeft);
        }
    }
    // Black keys need a second pass: drawn in key order with the white ones, each would have its
    // right half painted over by the next white key.
    for (int key = 0; key < kKeys; ++key) {
        if (!isBlack(key))
            continue;
        const juce::Rectangle<int> r = keyBounds(key);
        g.setColour(colourOf(key));
        g.fillRect(r);
        g.setColour(juce::Colour(0xFF202020));
        g.drawRect(r, 1);
    }
    // Root keys: a dark dot near the foot of the key (light on a black key).
    for (const auto& tuning : sounds) {
        if (tuning.rootKey < 0 || tuning.rootKey >= kKeys)
            continue;
        const juce::Rectangle<int> r = keyBounds(tuning.rootKey);
        // The dot shrinks with the key to leave a pixel on each side: a key 6 wide gets a dot 4
        // across.
        const float d = std::min(6.0f, static_cast<float>(r.getWidth()) - 2.0f);
        g.setColour(isBlack(tuning.rootKey) ? juce::Colours::white : juce::Colours::black);
        g.fillEllipse(static_cast<float>(r.getCentreX()) - d / 2, static_cast<float>(r.getBottom()) - d - 3, d, d);
    }
    // Drawn after all the keys so that the frame lies over them. The sign is tested before the
    // cast, as -1 would become a huge index.
    if (selectedSound >= 0 && static_cast<std::size_t>(selectedSound) < sounds.size()) {
        const SoundTuning& t = sounds[static_cast<std::size_t>(selectedSound)];
        const int low = std::clamp(t.lowKey, 0, kKeys - 1), high = std::clamp(t.topKey, 0, kKeys - 1);
        if (low <= high) {
            // From the left of the lowest key to the right of the highest, the whole keys' height.
            const juce::Rectangle<int> r = keyBounds(low).getUnion(keyBounds(high)).withY(0).withHeight(keysHeight);
            g.setColour(juce::Colours::black);
            g.drawRect(r, 2);
        }
    }
    g.setColour(juce::Colours::darkgrey);
    g.drawRect(0, 0, getWidth(), keysHeight, 1);
}

void KeyboardStrip::press(int key)
{
    // A drag reports many positions within one key; only a change of key goes on, so the held key
    // is not struck again. Sliding from 60 to 62 gives onKeyUp(60), then onKeyDown(62).
    if (key == mouseKey)
        return;
    releasePressed();
    // Off the keys the old key has been released and none is held, so sliding back on presses
    // afresh.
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
    // Cleared before the callback, so that a call back into here from onKeyUp finds no key held
    // and cannot release it twice.
    mouseKey = -1;
    setKeyDown(key, false);
    if (onKeyUp)
        onKeyUp(key);
}

void KeyboardStrip::mouseDown(const juce::MouseEvent& e)
{
    press(keyAt(e.getPosition()));
}

void KeyboardStrip::mouseDrag(const juce::MouseEvent& e)
{
    press(keyAt(e.getPosition()));
}

void KeyboardStrip::mouseUp(const juce::MouseEvent&)
{
    releasePressed();
}
