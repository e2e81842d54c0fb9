// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SoundSource.h"

#include <memory>

// A source whose ping-pong or backward loop is written out as the forward loop that plays the
// same, since the DSS-1 loops forward only. Ping-pong over [s, e): the sound up to e, then back
// from e - 2 to s + 1, and the loop from s over both ways (2(e - s) - 2 frames). Backward: the
// sound up to e, then the loop's frames reversed, which is the loop (e - s frames). The frames
// after the loop's end are left out: a looping sound never plays them.
class UnrolledLoop : public SoundSource {
public:
    // `inner` must have a ping-pong or backward loop that lies within its frames.
    explicit UnrolledLoop(std::unique_ptr<SoundSource> inner);

    const std::string& path() const override { return inner->path(); }
    int sampleRate() const override { return inner->sampleRate(); }
    int channels() const override { return inner->channels(); }
    std::size_t frames() const override { return unrolledFrames; }
    std::optional<int> rootKey() const override { return inner->rootKey(); }
    double detuneCents() const override { return inner->detuneCents(); }
    std::optional<SourceLoop> loop() const override { return forward; }
    std::optional<KeyRange> keyRange() const override { return inner->keyRange(); }
    std::vector<std::string> readingNotes() const override { return inner->readingNotes(); }
    std::vector<float> monoSamples(std::size_t count) override;

private:
    std::unique_ptr<SoundSource> inner;
    SourceLoop original;
    SourceLoop forward;
    std::size_t unrolledFrames = 0;
};
