// SPDX-License-Identifier: GPL-3.0-or-later
#include "LoopInfo.h"

#include "SplitValue.h"

using namespace MultisoundLayout;

// Builds the loop text as a title and one block per sound, whose two numbers readSplitValue
// decodes from the sound's record at the layout's offsets.
std::string loopInfoHeader()
{
    return "Loop Information\r\n\r\n";
}

std::string loopInfoBlock(const std::string& soundName, const Sound& sound)
{
    const int loopStart = readSplitValue(sound.record.data() + kLoopStart);
    const int loopLength = readSplitValue(sound.record.data() + kLoopLength);
    return soundName + "\r\n" + "    start:  " + std::to_string(loopStart) + "\r\n" + "    length: "
        + std::to_string(loopLength) + "\r\n\r\n";
}
