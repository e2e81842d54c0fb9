// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "NoteRenderer.h"

#include <array>
#include <atomic>
#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

// Plays keys of one multisound as they are pressed and let go: a few voices of NoteRenderer
// mixed into mono float frames. Keys and the multisound come from one control thread (the GUI's
// message thread); render() runs on the audio device's thread. The two meet only through
// lock-free hand-overs, so the audio thread never waits, never allocates and never frees:
// a multisound it no longer plays goes back to the control thread, which frees it.
class Audition {
public:
    static constexpr int kVoices = 8;

    Audition();
    ~Audition(); // only once the audio thread no longer calls render()

    // Control thread, while render() is not running (before the device starts, or from the device's
    // about-to-start notice): makes the voices for this output rate.
    void prepare(double outputRate);

    // Control thread. Sounding keys stop when the multisound changes; null plays nothing.
    void setMultisound(std::shared_ptr<const PlayableMultisound> multisound);
    void keyDown(int key);
    void keyUp(int key);
    void allKeysUp();

    // Audio thread: the next frames of the mix.
    void render(float* out, std::size_t frames);

private:
    struct Event {
        enum Kind : int { Down, Up, AllUp } kind;
        int key;
    };
    void push(Event event);
    void collectRetired();
    void startVoice(int key);

    std::vector<std::unique_ptr<NoteRenderer>> voices;
    std::vector<unsigned> voiceAge; // for stealing the oldest voice
    unsigned clock = 0;

    // Control -> audio: key events in a single-producer single-consumer ring.
    static constexpr std::size_t kEventCapacity = 256;
    std::array<Event, kEventCapacity> events{};
    std::atomic<std::size_t> eventWrite{0}, eventRead{0};

    // Control -> audio: the next multisound (owned by whoever holds the pointer); audio ->
    // control: those the audio thread has let go of.
    std::atomic<const PlayableMultisound*> requested{nullptr};
    static constexpr std::size_t kRetiredCapacity = 16;
    std::array<std::atomic<const PlayableMultisound*>, kRetiredCapacity> retired{};
    const PlayableMultisound* current = nullptr; // the audio thread's
    const std::shared_ptr<const PlayableMultisound> silence; // "nothing", a multisound without sounds
    std::vector<std::shared_ptr<const PlayableMultisound>> owned; // control thread: keeps them alive
};
