// SPDX-License-Identifier: GPL-3.0-or-later
// The WAV writer on every sound of an arbitrary multisound: the file must be the one the format
// describes for the sound's words, whatever the block says.
#include "Multisound.h"
#include "WriterInput.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const Multisound multisound = writerInput(data, size);
    for (int i = 0; i < multisound.soundCount(); ++i) {
        const Sound sound = multisound.extractSound(static_cast<std::uint8_t>(i));
        require(sound.pcmData.size() % 2 == 0 && sound.pcmData.size() <= multisound.pcmSize());
        std::ostringstream out(std::ios::binary);
        sound.writeWav(out);
        const std::string wav = out.str();
        const std::size_t dataBytes = sound.pcmData.size();
        require(wav.size() == 44 + dataBytes);
        require(wav.compare(0, 4, "RIFF") == 0 && wav.compare(8, 8, "WAVEfmt ") == 0 && wav.compare(36, 4, "data") == 0);
        require(le32(wav, 4) == wav.size() - 8 && le32(wav, 40) == dataBytes);
        const std::uint32_t rate = le32(wav, 24);
        require(rate == 16000 || rate == 24000 || rate == 32000 || rate == 48000);
        require(le32(wav, 28) == 2 * rate);
    }
    return 0;
}
