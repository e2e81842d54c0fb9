// SPDX-License-Identifier: GPL-3.0-or-later
// tabrel-cli render DISK SYSTEM MULTISOUND KEY OUT [--seconds S] [--rate HZ]: one key of a
// multisound held and let go, as a 16-bit mono WAV file.
#include "CliSupport.h"
#include "Commands.h"
#include "KeyNames.h"
#include "MultisoundName.h"
#include "NoteRenderer.h"
#include "WavWriter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iostream>
#include <optional>
#include <sstream>

namespace {

// Bounds that keep a render in memory: a minute at 192 kHz is 44 MB of floats.
constexpr double kMaxSeconds = 60.0;
// The error messages in runRender spell out these limits and kMaxSeconds as text, so they have to
// be changed together.
constexpr int kMinRate = 8000;
constexpr int kMaxRate = 192000;

// Accepts the text only if the number uses all of it: "2.5" and "1e3" pass, "2s" stops before the
// end and is refused. std::from_chars ignores the locale, so the decimal sign is always a point,
// but it does read "inf" and "nan", which the isfinite test turns away.
std::optional<double> number(const std::string& text)
{
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

int argumentError(const CommandArgs& args, const std::string& text)
{
    std::cerr << "tabrel-cli render: " << terminalSafe(text) << '\n';
    return args.usageError();
}

// Scales full range to 16 bits: 0.5 becomes 16384 and -1.0 becomes -32768. 1.0 would give 32768,
// one more than fits, so it is clamped to 32767; the clamp has to come before the cast, which
// would otherwise wrap.
std::vector<std::int16_t> toSamples16(const std::vector<float>& x)
{
    std::vector<std::int16_t> samples(x.size());
    for (std::size_t i = 0; i < x.size(); ++i)
        samples[i] = static_cast<std::int16_t>(std::lround(std::clamp(x[i] * 32768.0f, -32768.0f, 32767.0f)));
    return samples;
}

} // namespace

int runRender(const CommandArgs& args)
{
    const std::vector<std::string>& positional = args.positional();
    double seconds = 2.0;
    int rate = 44100;
    // Each value given is checked, in the order given, the last one counting.
    for (const auto& text : args.values("--seconds")) {
        const std::optional<double> value = number(text);
        if (!value || *value < 0 || *value > kMaxSeconds)
            return argumentError(args, "--seconds takes a number of seconds from 0 to 60, not \"" + terminalSafe(text) + "\".");
        seconds = *value;
    }
    for (const auto& text : args.values("--rate")) {
        const std::optional<double> value = number(text);
        if (!value || *value != std::floor(*value) || *value < kMinRate || *value > kMaxRate)
            return argumentError(args, "--rate takes a whole number of Hz from 8000 to 192000, not \"" + terminalSafe(text) + "\".");
        rate = static_cast<int>(*value);
    }
    const std::optional<int> key = parseKey(positional[3]);
    if (!key)
        return argumentError(args, "KEY is a MIDI note number 0-127 or a note name such as C4, F#2 or Bb3 (C4 = 60), not \""
                             + terminalSafe(positional[3]) + "\".");

    DiskSession session;
    session.open(positional[0]);
    printLoadWarnings(session.loadReport());
    // OUT is taken exactly as named: never one of the files just read, nor a floppy file.
    session.checkTarget(positional[4], true);
    const Disk* disk = &session.disk();
    const System& system = disk->systems[resolveSystemIndex(*disk, positional[1])];
    const std::string name = resolveMultisoundName(system, positional[2]);
    const Multisound* multisound = disk->findMultisound(name);
    if (multisound == nullptr)
        throw std::runtime_error("The multisound " + terminalSafe(name) + " of the System named " + terminalSafe(system.name)
                                 + " is not on the Disk.");
    const PlayableMultisound playable(*multisound);
    if (!playable.soundForKey(*key))
        throw std::runtime_error("No sound of the multisound " + terminalSafe(name) + " plays the key " + keyName(*key) + " ("
                                 + std::to_string(*key) + ").");

    const std::vector<float> note = renderHeldKey(playable, *key, rate, seconds);
    std::ostringstream wav;
    writeMonoWav16(wav, toSamples16(note), static_cast<std::uint32_t>(rate));
    const std::string bytes = wav.str();
    session.writeFile(positional[4], std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    return 0;
}
