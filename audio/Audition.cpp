// SPDX-License-Identifier: GPL-3.0-or-later
#include "Audition.h"

#include <algorithm>

// "Nothing" is a blank multisound: no sounds, so it plays no key.
Audition::Audition() : silence(std::make_shared<const PlayableMultisound>(Multisound{}))
{
    for (auto& slot : retired)
        slot.store(nullptr);
}

Audition::~Audition() = default;

void Audition::prepare(double outputRate)
{
    voices.clear();
    voiceAge.assign(kVoices, 0);
    for (int i = 0; i < kVoices; ++i)
        voices.push_back(std::make_unique<NoteRenderer>(outputRate));
    // Keys pressed while no device played are forgotten, not replayed.
    eventRead.store(eventWrite.load());
}

void Audition::setMultisound(std::shared_ptr<const PlayableMultisound> multisound)
{
    collectRetired();
    const std::shared_ptr<const PlayableMultisound> next = multisound ? std::move(multisound) : silence;
    owned.push_back(next);
    if (const PlayableMultisound* superseded = requested.exchange(next.get())) {
        // The audio thread never took it: it is the control thread's alone again.
        const auto it = std::find_if(owned.begin(), owned.end(), [&](const auto& p) { return p.get() == superseded; });
        if (it != owned.end())
            owned.erase(it);
    }
}

void Audition::collectRetired()
{
    for (auto& slot : retired) {
        if (const PlayableMultisound* done = slot.exchange(nullptr)) {
            const auto it = std::find_if(owned.begin(), owned.end(), [&](const auto& p) { return p.get() == done; });
            if (it != owned.end())
                owned.erase(it);
        }
    }
}

void Audition::push(Event event)
{
    const std::size_t write = eventWrite.load(std::memory_order_relaxed);
    const std::size_t next = (write + 1) % kEventCapacity;
    if (next == eventRead.load(std::memory_order_acquire))
        return; // the audio thread is not consuming: nothing would play this key anyway
    events[write] = event;
    eventWrite.store(next, std::memory_order_release);
}

void Audition::keyDown(int key)
{
    push({Event::Down, key});
}

void Audition::keyUp(int key)
{
    push({Event::Up, key});
}

void Audition::allKeysUp()
{
    push({Event::AllUp, 0});
}

void Audition::startVoice(int key)
{
    if (current == nullptr || voices.empty())
        return;
    // A key pressed again while it sounds starts afresh; the old note fades out beside it.
    for (auto& voice : voices)
        if (voice->active() && !voice->released() && voice->key() == key)
            voice->release();
    std::size_t chosen = voices.size();
    for (std::size_t i = 0; i < voices.size(); ++i)
        if (!voices[i]->active()) {
            chosen = i;
            break;
        }
    if (chosen == voices.size()) // all busy: the oldest note gives way
        chosen = static_cast<std::size_t>(std::min_element(voiceAge.begin(), voiceAge.end()) - voiceAge.begin());
    voices[chosen]->start(*current, key);
    voiceAge[chosen] = ++clock;
}

void Audition::render(float* out, std::size_t frames)
{
    std::fill(out, out + frames, 0.0f);

    if (const PlayableMultisound* next = requested.exchange(nullptr)) {
        for (auto& voice : voices)
            voice->stop();
        if (current != nullptr) {
            // Back to the control thread; should every slot be full, the control thread keeps
            // it until the audition ends.
            for (auto& slot : retired) {
                const PlayableMultisound* empty = nullptr;
                if (slot.compare_exchange_strong(empty, current))
                    break;
            }
        }
        current = next;
    }

    std::size_t read = eventRead.load(std::memory_order_relaxed);
    const std::size_t write = eventWrite.load(std::memory_order_acquire);
    for (; read != write; read = (read + 1) % kEventCapacity) {
        const Event& event = events[read];
        if (event.kind == Event::Down) {
            startVoice(event.key);
        } else {
            for (auto& voice : voices)
                if (voice->active() && (event.kind == Event::AllUp || voice->key() == event.key))
                    voice->release();
        }
    }
    eventRead.store(read, std::memory_order_release);

    for (auto& voice : voices)
        voice->renderAdding(out, frames);
}
