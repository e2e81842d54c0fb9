// SPDX-License-Identifier: GPL-3.0-or-later
#include "NoteRenderer.h"

#include <algorithm>
#include <cmath>

namespace {
// Turns the words of one sound into output frames as the caller asks for them. start() picks the
// sound and splits its speed change between the converter and either halving filters or
// straight-line interpolation. After that render() pulls frames through renderRaw(), which refills
// a small input buffer with fillInput(), and the words come from nextWord(), where the loop is
// applied. Position, filter history and converter state carry over from call to call, so start()
// has to reset them together before a new note.
constexpr std::size_t kScratchFrames = 1024;
} // namespace

NoteRenderer::NoteRenderer(double outputRate, ResampleQuality quality)
    : rate(outputRate), resampler(1, quality), scratch(kScratchFrames)
{
}

bool NoteRenderer::start(const PlayableMultisound& multisound, int key)
{
    // Stopped before the lookup, so that a key no sound holds leaves silence instead of the
    // previous note.
    stop();
    const std::optional<int> index = multisound.soundForKey(key);
    if (!index)
        return false;
    source = &multisound.sounds[static_cast<std::size_t>(*index)];
    sound = *index;
    heldKey = key;
    looping = multisound.loopSwitch && source->hasLoop();

    // Output frames per recorded word at this key.
    const double ratio = rate / (source->tuning.sampleRate * source->tuning.pitchRatio(key));
    decimationStages = 0;
    interpolation = 1;
    // Each stage halves the words and so doubles the ratio left over: 32000 Hz words at a pitch
    // ratio of 16 need 0.086 for 44100 Hz, and three stages bring that to 0.689.
    while (ratio * (1 << decimationStages) < 0.5 && decimationStages < kMaxStages)
        ++decimationStages;
    // A ratio of 300 gives an interpolation of 4 and leaves 75 to the converter.
    while (ratio / interpolation > Resampler::kMaxRatio / 2)
        interpolation *= 2;
    converterRatio = std::clamp(ratio * (1 << decimationStages) / interpolation, Resampler::kMinRatio, Resampler::kMaxRatio);
    for (auto& stage : stages)
        stage.reset();
    // Counted in source words, hence the shift: the last filter sees only a fraction of the zeros
    // fed to the first.
    flushWords = decimationStages > 0 ? std::size_t{2 * HalfbandDecimator::kDelay + 2} << decimationStages : 0;
    resampler.reset(converterRatio);

    position = 0;
    interpolationStep = 0;
    haveNextWord = false;
    primed = false;
    inputUsed = inputCount = 0;
    sourceEnded = false;
    releasing = false;
    gain = static_cast<float>(source->tuning.gain());
    // A sound without samples still counts as started, but the note is never active.
    playing = !source->samples.empty();
    return true;
}

void NoteRenderer::release(double fadeSeconds)
{
    if (!playing || releasing)
        return;
    releasing = true;
    // At least one frame, because render() divides by fadeFrames; 0.02 s at 44100 Hz gives 882.
    fadeFrames = std::max<std::size_t>(1, static_cast<std::size_t>(std::llround(fadeSeconds * rate)));
    fadeLeft = fadeFrames;
}

void NoteRenderer::stop()
{
    playing = false;
    releasing = false;
    source = nullptr;
    heldKey = -1;
    sound = -1;
}

// Tests the loop end before reading, as it is exclusive: with a loop from 100 to 200, word 100
// follows word 199. A looping sound therefore never runs out, provided loopEnd lies within the
// samples.
bool NoteRenderer::nextWord(float& value)
{
    // The loop runs on through the release, as a SoundFont's "loop continuously" does.
    if (looping && position >= source->loopEnd)
        position = source->loopStart;
    if (position >= source->samples.size())
        return false;
    value = source->samples[position++];
    return true;
}

std::size_t NoteRenderer::fillDecimated(std::size_t room)
{
    // As many words as the stages turn into at most `room` points, filtered stage by stage in place.
    const std::size_t wanted = std::min(words.size(), room << decimationStages);
    std::size_t count = 0;
    for (float word = 0; count < wanted; ++count) {
        if (nextWord(word)) {
            words[count] = word;
        } else if (flushWords > 0) {
            // Zeros stand in for words once the sound is over; sourceEnded waits until they too
            // are used up.
            words[count] = 0.0f;
            --flushWords;
        } else {
            sourceEnded = true;
            break;
        }
    }
    for (int i = 0; i < decimationStages; ++i)
        count = stages[static_cast<std::size_t>(i)].process(words.data(), count, words.data());
    // The free room is the tail of the input buffer, so this lands right behind the frames
    // fillInput() already has. The count may be 0 with many stages, and fillInput() then asks
    // again.
    std::copy_n(words.begin(), count, input.begin() + static_cast<std::ptrdiff_t>(input.size() - room));
    return count;
}

std::size_t NoteRenderer::fillInput()
{
    std::size_t n = 0;
    while (n < input.size()) {
        if (decimationStages > 0) {
            n += fillDecimated(input.size() - n);
            if (sourceEnded)
                break;
        } else if (interpolation > 1) {
            // Far below the root: straight lines between words, the last one leading to silence.
            if (!haveNextWord) {
                // Only the first segment reads its starting word; later ones take over the end of
                // the segment before.
                if (!primed) {
                    primed = true;
                    if (!nextWord(previousWord)) {
                        sourceEnded = true;
                        break;
                    }
                }
                haveNextWord = true;
                if (!nextWord(nextWordValue)) {
                    nextWordValue = 0;
                    sourceEnded = true;
                }
            }
            const float t = static_cast<float>(interpolationStep) / static_cast<float>(interpolation);
            input[n++] = previousWord + (nextWordValue - previousWord) * t;
            // A segment has to finish within one fill, because renderRaw() does not refill after
            // sourceEnded. It does for interpolations up to 256: they are powers of two and divide
            // the 256-frame buffer evenly.
            if (++interpolationStep == interpolation) {
                interpolationStep = 0;
                if (sourceEnded)
                    break;
                previousWord = nextWordValue;
                haveNextWord = false;
            }
        } else {
            float word = 0;
            if (!nextWord(word)) {
                sourceEnded = true;
                break;
            }
            input[n++] = word;
        }
    }
    return n;
}

std::size_t NoteRenderer::renderRaw(float* out, std::size_t frames)
{
    std::size_t produced = 0;
    while (produced < frames && playing) {
        // The fill that meets the end also returns the last frames, so the converter hears of the
        // end together with them.
        if (inputUsed == inputCount && !sourceEnded) {
            inputCount = fillInput();
            inputUsed = 0;
        }
        const Resampler::Step step = resampler.process(input.data() + inputUsed, inputCount - inputUsed,
                                                       out + produced, frames - produced, converterRatio, sourceEnded);
        inputUsed += step.framesRead;
        produced += step.framesWritten;
        if (step.framesWritten == 0) {
            // No output alone does not mean the end: the converter may just have taken in frames
            // without having enough for a point yet, and the loop then refills.
            if (sourceEnded && inputUsed == inputCount) {
                playing = false; // drained: the sound has ended
                break;
            }
            if (step.framesRead == 0 && inputUsed < inputCount)
                break; // the converter took nothing and gave nothing: never spin
        }
    }
    return produced;
}

void NoteRenderer::render(float* out, std::size_t frames)
{
    std::size_t produced = playing ? renderRaw(out, frames) : 0;
    for (std::size_t i = 0; i < produced; ++i) {
        float g = gain;
        if (releasing) {
            // The fade ran out inside this block: frames from here on are cut and become silence
            // below.
            if (fadeLeft == 0) {
                playing = false;
                produced = i;
                break;
            }
            // A fade of 4 frames scales by 1, 0.75, 0.5 and 0.25.
            g *= static_cast<float>(fadeLeft) / static_cast<float>(fadeFrames);
            --fadeLeft;
        }
        out[i] *= g;
    }
    // A fade ending exactly with the block makes the note inactive now, not one block later.
    if (releasing && fadeLeft == 0)
        playing = false;
    std::fill(out + produced, out + frames, 0.0f);
}

void NoteRenderer::renderAdding(float* out, std::size_t frames)
{
    // Works in pieces of the scratch buffer to avoid allocating: 3000 frames go as 1024, 1024 and
    // 952.
    while (frames > 0 && playing) {
        const std::size_t n = std::min(frames, scratch.size());
        render(scratch.data(), n);
        for (std::size_t i = 0; i < n; ++i)
            out[i] += scratch[i];
        out += n;
        frames -= n;
    }
}

std::vector<float> renderHeldKey(const PlayableMultisound& multisound, int key, double outputRate, double heldSeconds,
                                 double fadeSeconds, ResampleQuality quality)
{
    const auto held = static_cast<std::size_t>(std::llround(std::max(0.0, heldSeconds) * outputRate));
    const auto fade = static_cast<std::size_t>(std::llround(std::max(0.0, fadeSeconds) * outputRate));
    std::vector<float> out(held + fade, 0.0f);
    NoteRenderer renderer(outputRate, quality);
    if (renderer.start(multisound, key)) {
        renderer.render(out.data(), held);
        // Does nothing if the sound ended while held; the fade part then stays silent.
        renderer.release(fadeSeconds);
        renderer.render(out.data() + held, fade);
    }
    return out;
}
