// SPDX-License-Identifier: GPL-3.0-or-later
#include "SfzReader.h"

#include "AudioFileReader.h"
#include "InputFile.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <stdexcept>

namespace {

// Goes through std::u8string both ways so that the path's bytes are taken as UTF-8; a path built
// from a plain std::string would use the platform's own narrow encoding.
std::string fileName(const std::string& path)
{
    const std::filesystem::path p(std::u8string(path.begin(), path.end()));
    const std::u8string name = p.filename().u8string();
    return std::string(name.begin(), name.end());
}

std::optional<double> number(const std::string& value)
{
    if (value.empty())
        return std::nullopt;
    try {
        std::size_t used = 0;
        const double v = std::stod(value, &used);
        // stod stops at the first character it cannot use, so "12dB" would pass as 12 without the
        // test of used. It also accepts "inf" and "nan", which isfinite turns away.
        if (used != value.size() || !std::isfinite(v))
            return std::nullopt;
        return v;
    } catch (const std::exception&) {
        // stod throws both for text that is no number and for one too large for a double; either
        // way the caller gets an empty result.
        return std::nullopt;
    }
}

} // namespace

Instrument sfzInstrument(const std::string& path)
{
    std::vector<std::uint8_t> bytes;
    try {
        bytes = readWholeFile(path);
    } catch (const FileReadError& e) {
        throw std::runtime_error("Unable to open the SFZ file " + path + ": " + e.reason + ".");
    }
    return sfzInstrument(path, std::string(bytes.begin(), bytes.end()));
}

// The text is parsed as given; path supplies the instrument's name, the folder in which samples
// are looked up and the names in messages. A region without a sample or with crossed keys is left
// out with a note, while an unreadable key or number throws and ends the whole import.
Instrument sfzInstrument(const std::string& path, const std::string& text)
{
    const SfzFile sfz = parseSfz(text);
    const std::string file = fileName(path);
    Instrument instrument;
    const std::filesystem::path sfzPath(std::u8string(path.begin(), path.end()));
    {
        const std::u8string stem = sfzPath.stem().u8string();
        instrument.name = std::string(stem.begin(), stem.end());
    }
    const std::filesystem::path folder = sfzPath.parent_path();
    const auto bad = [&](const std::string& zone, const std::string& opcode, const std::string& value) {
        return std::runtime_error("The SFZ file " + path + " cannot be read: " + zone + " has " + opcode + "=" + value
                                  + ", which is not " + (opcode.find("key") != std::string::npos ? "a key" : "a number")
                                  + ".");
    };

    int regionNumber = 0;
    int withoutSample = 0;
    for (const SfzRegion& region : sfz.regions) {
        ++regionNumber;
        // Keeps an absent opcode (no value) apart from one given empty (an empty string). keyOf
        // and numberOf rest on this: absent lets a default apply, unreadable throws.
        const auto get = [&](const std::string& name) -> std::optional<std::string> {
            const auto found = region.opcodes.find(name);
            if (found == region.opcodes.end())
                return std::nullopt;
            return found->second;
        };
        const auto sample = get("sample");
        if (!sample || sample->empty()) {
            ++withoutSample;
            continue;
        }
        InstrumentZone zone;
        zone.name = file + ": zone " + *sample;
        const auto keyOf = [&](const std::string& name) -> std::optional<int> {
            const auto value = get(name);
            if (!value)
                return std::nullopt;
            const auto key = sfzKey(*value);
            if (!key)
                throw bad(zone.name, name, *value);
            return key;
        };
        const auto numberOf = [&](const std::string& name) -> std::optional<double> {
            const auto value = get(name);
            if (!value)
                return std::nullopt;
            const auto n = number(*value);
            if (!n)
                throw bad(zone.name, name, *value);
            return n;
        };

        // The default path is a plain text prefix, not a folder joined with a slash: "wav/Pno_"
        // and "C4.wav" give "wav/Pno_C4.wav". Backslashes become slashes so that names written for
        // Windows open elsewhere too.
        std::string relative = sfz.defaultPath + *sample;
        std::replace(relative.begin(), relative.end(), '\\', '/');
        // Samples are found relative to the SFZ file's folder, not the working directory; an
        // absolute sample path replaces the folder.
        const std::filesystem::path samplePath = folder / std::filesystem::path(std::u8string(relative.begin(), relative.end()));
        const std::u8string u8 = samplePath.u8string();
        AudioFileReader audio(std::string(u8.begin(), u8.end()));
        zone.sampleRate = audio.sampleRate();
        // Loaded before the loop is worked out, because the loop's end is checked against the
        // number of samples.
        zone.samples = audio.monoSamples(audio.frames());

        // The order matters: key sets both ends and the root, then lokey, hikey and
        // pitch_keycenter may override them. key=60 with lokey=58 gives keys 58 to 60 and root 60.
        if (const auto key = keyOf("key")) {
            zone.lowKey = zone.highKey = zone.rootKey = *key;
        }
        if (const auto k = keyOf("lokey"))
            zone.lowKey = *k;
        if (const auto k = keyOf("hikey"))
            zone.highKey = *k;
        if (!get("key"))
            zone.rootKey = 60;
        if (const auto centre = get("pitch_keycenter")) {
            // The word "sample" asks for the root key stored in the audio file, or 60 if it has
            // none, so it is handled before keyOf tries to read a key. In the other branch keyOf
            // cannot come back empty: the opcode is present, and an unreadable one throws.
            if (*centre == "sample")
                zone.rootKey = audio.rootKey().value_or(60);
            else
                zone.rootKey = *keyOf("pitch_keycenter");
        }
        if (const auto v = numberOf("hivel"))
            zone.highVelocity = static_cast<int>(*v);
        // Both opcodes end up in cents: transpose=-1 with tune=25 gives -75.
        zone.detuneCents = numberOf("tune").value_or(0) + 100.0 * numberOf("transpose").value_or(0);
        // Volume is a gain in decibels and this is an attenuation in centibels, hence the sign and
        // the factor: volume=-6 becomes 60.
        zone.attenuationCb = -10.0 * numberOf("volume").value_or(0);
        if (const auto track = numberOf("pitch_keytrack"); track && *track != 100) {
            if (*track == 0)
                zone.followsKeyboard = false;
            else
                instrument.notes.push_back(zone.name + ": pitch_keytrack=" + *get("pitch_keytrack")
                                           + " becomes 100, a semitone a key, on the DSS-1");
        }

        // The spelling with the underscore wins when both are present; the loop points below
        // follow the same rule.
        const std::optional<std::string> mode = get("loop_mode") ? get("loop_mode") : get("loopmode");
        const std::optional<double> loopStart = get("loop_start") ? numberOf("loop_start") : numberOf("loopstart");
        const std::optional<double> loopEnd = get("loop_end") ? numberOf("loop_end") : numberOf("loopend");
        std::optional<SourceLoop> loop;
        // Two loop points in the SFZ take the place of the file's own loop, even if they prove out
        // of range. With only one of them, the file's loop is used. The end is inclusive here and
        // exclusive in SourceLoop, so 100 to 199 is stored as 100 and 200, a loop of 100 frames.
        if (loopStart && loopEnd) {
            // SFZ's loop_end is the loop's last frame.
            if (*loopStart >= 0 && *loopEnd >= *loopStart && *loopEnd < static_cast<double>(zone.samples.size()))
                loop = SourceLoop{static_cast<std::size_t>(*loopStart), static_cast<std::size_t>(*loopEnd) + 1};
            else
                instrument.notes.push_back(zone.name + ": its loop (" + get("loop_start").value_or("") + " to "
                                           + get("loop_end").value_or("") + ") lies outside its sample and is left out");
        } else if (audio.loop()) {
            loop = audio.loop();
        }
        // Without a mode, a zone loops if a loop was found. With one, the mode decides, so no_loop
        // and one_shot drop even a valid loop, and loop_sustain is treated like loop_continuous.
        const bool loops = mode ? (*mode == "loop_continuous" || *mode == "loop_sustain") : loop.has_value();
        if (mode && *mode != "no_loop" && *mode != "one_shot" && !loops)
            instrument.notes.push_back(zone.name + ": loop_mode=" + *mode + " is not known; it plays once");
        if (loops && !loop)
            instrument.notes.push_back(zone.name + ": it is to loop, but neither the SFZ nor its file gives a loop; it "
                                       "plays once");
        if (loops)
            zone.loop = loop;
        // For example lokey=60 with hikey=48, a range that holds no key. Notes already made for
        // the zone stay in the list.
        if (zone.lowKey > zone.highKey) {
            instrument.notes.push_back(zone.name + ": its lokey lies above its hikey; it is left out");
            continue;
        }
        instrument.zones.push_back(std::move(zone));
    }
    if (!sfz.unknown.empty()) {
        std::string text = file + ": these opcodes are not carried over: ";
        for (std::size_t i = 0; i < sfz.unknown.size(); ++i)
            text += (i == 0 ? "" : ", ") + sfz.unknown[i];
        // Put in front so that this remark on the whole file comes before those on single zones.
        instrument.notes.insert(instrument.notes.begin(), text);
    }
    // Regions without a sample are counted in the loop and reported in one note, not one apiece.
    if (withoutSample > 0)
        instrument.notes.push_back(file + ": " + std::to_string(withoutSample)
                                   + (withoutSample == 1 ? " region names no sample and is" : " regions name no sample and are")
                                   + " left out");
    // Reached with no zones when the file has no regions or all of them were left out; the notes
    // gathered so far are lost with the exception.
    if (instrument.zones.empty())
        throw std::runtime_error("The SFZ file " + path + " has no region that plays a sample.");
    return instrument;
}
