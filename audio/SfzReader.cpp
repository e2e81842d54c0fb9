// SPDX-License-Identifier: GPL-3.0-or-later
#include "SfzReader.h"

#include "AudioFileReader.h"
#include "InputFile.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <set>
#include <stdexcept>

#include "KeyNames.h"

namespace {

const std::set<std::string> kKnownOpcodes = {
    "sample", "lokey", "hikey", "key", "pitch_keycenter", "tune", "transpose", "volume", "loop_mode", "loop_start",
    "loop_end", "loopmode", "loopstart", "loopend", "lovel", "hivel", "pitch_keytrack", "default_path"};

std::string withoutComments(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 2, "//") == 0) {
            while (i < text.size() && text[i] != '\n')
                ++i;
            if (i < text.size())
                out.push_back('\n');
        } else if (text.compare(i, 2, "/*") == 0) {
            const std::size_t end = text.find("*/", i + 2);
            i = end == std::string::npos ? text.size() : end + 1;
            out.push_back(' ');
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool isNameChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '$';
}

std::string trimmed(const std::string& s)
{
    std::size_t b = 0, e = s.size();
    while (b < e && isSpace(s[b]))
        ++b;
    while (e > b && isSpace(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}

// Where the value starting at `at` ends: at a line end, a header, or the whitespace before the
// next name=.
std::size_t valueEnd(const std::string& text, std::size_t at)
{
    for (std::size_t i = at; i < text.size(); ++i) {
        if (text[i] == '\n' || text[i] == '\r' || text[i] == '<')
            return i;
        if (isSpace(text[i])) {
            std::size_t j = i;
            while (j < text.size() && (text[j] == ' ' || text[j] == '\t'))
                ++j;
            std::size_t k = j;
            while (k < text.size() && isNameChar(text[k]))
                ++k;
            if (k > j && k < text.size() && text[k] == '=')
                return i;
        }
    }
    return text.size();
}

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
        if (used != value.size() || !std::isfinite(v))
            return std::nullopt;
        return v;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace

std::optional<int> sfzKey(const std::string& value)
{
    std::string lower;
    for (const char c : value)
        lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    return parseKey(lower);
}

SfzFile parseSfz(const std::string& source)
{
    const std::string text = withoutComments(source);
    SfzFile file;
    enum class Level { none, control, global, master, group, region, other };
    Level level = Level::none;
    std::map<std::string, std::string> global, master, group, region;
    bool inRegion = false;
    const auto noteUnknown = [&](const std::string& name) {
        if (std::find(file.unknown.begin(), file.unknown.end(), name) == file.unknown.end())
            file.unknown.push_back(name);
    };
    const auto closeRegion = [&]() {
        if (!inRegion)
            return;
        SfzRegion r;
        r.opcodes = global;
        for (const auto& [k, v] : master)
            r.opcodes[k] = v;
        for (const auto& [k, v] : group)
            r.opcodes[k] = v;
        for (const auto& [k, v] : region)
            r.opcodes[k] = v;
        file.regions.push_back(std::move(r));
        region.clear();
        inRegion = false;
    };

    std::size_t i = 0;
    while (i < text.size()) {
        if (isSpace(text[i])) {
            ++i;
            continue;
        }
        if (text[i] == '<') {
            const std::size_t close = text.find('>', i);
            const std::string header = text.substr(i + 1, close == std::string::npos ? std::string::npos : close - i - 1);
            i = close == std::string::npos ? text.size() : close + 1;
            closeRegion();
            if (header == "control") {
                level = Level::control;
            } else if (header == "global") {
                level = Level::global;
                global.clear();
                master.clear();
                group.clear();
            } else if (header == "master") {
                level = Level::master;
                master.clear();
                group.clear();
            } else if (header == "group") {
                level = Level::group;
                group.clear();
            } else if (header == "region") {
                level = Level::region;
                inRegion = true;
            } else {
                level = Level::other;
                noteUnknown("<" + header + ">");
            }
            continue;
        }
        if (text[i] == '#') { // #define, #include
            std::size_t j = i + 1;
            while (j < text.size() && isNameChar(text[j]))
                ++j;
            noteUnknown(text.substr(i, j - i));
            while (i < text.size() && text[i] != '\n')
                ++i;
            continue;
        }
        std::size_t j = i;
        while (j < text.size() && isNameChar(text[j]))
            ++j;
        if (j == i || j >= text.size() || text[j] != '=') {
            // Not an opcode: skip the word.
            while (i < text.size() && !isSpace(text[i]) && text[i] != '<')
                ++i;
            continue;
        }
        const std::string name = text.substr(i, j - i);
        const std::size_t end = valueEnd(text, j + 1);
        const std::string value = trimmed(text.substr(j + 1, end - j - 1));
        i = end;
        if (level == Level::other)
            continue;
        if (kKnownOpcodes.count(name) == 0) {
            noteUnknown(name);
            continue;
        }
        switch (level) {
        case Level::control:
            if (name == "default_path")
                file.defaultPath = value;
            else
                noteUnknown(name);
            break;
        case Level::global: global[name] = value; break;
        case Level::master: master[name] = value; break;
        case Level::group: group[name] = value; break;
        case Level::region: region[name] = value; break;
        case Level::none: group[name] = value; break; // opcodes before any header act as a group's
        case Level::other: break;
        }
    }
    closeRegion();
    return file;
}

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

        std::string relative = sfz.defaultPath + *sample;
        std::replace(relative.begin(), relative.end(), '\\', '/');
        const std::filesystem::path samplePath = folder / std::filesystem::path(std::u8string(relative.begin(), relative.end()));
        const std::u8string u8 = samplePath.u8string();
        AudioFileReader audio(std::string(u8.begin(), u8.end()));
        zone.sampleRate = audio.sampleRate();
        zone.samples = audio.monoSamples(audio.frames());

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
            if (*centre == "sample")
                zone.rootKey = audio.rootKey().value_or(60);
            else
                zone.rootKey = *keyOf("pitch_keycenter");
        }
        if (const auto v = numberOf("hivel"))
            zone.highVelocity = static_cast<int>(*v);
        zone.detuneCents = numberOf("tune").value_or(0) + 100.0 * numberOf("transpose").value_or(0);
        zone.attenuationCb = -10.0 * numberOf("volume").value_or(0);
        if (const auto track = numberOf("pitch_keytrack"); track && *track != 100) {
            if (*track == 0)
                zone.followsKeyboard = false;
            else
                instrument.notes.push_back(zone.name + ": pitch_keytrack=" + *get("pitch_keytrack")
                                           + " becomes 100, a semitone a key, on the DSS-1");
        }

        const std::optional<std::string> mode = get("loop_mode") ? get("loop_mode") : get("loopmode");
        const std::optional<double> loopStart = get("loop_start") ? numberOf("loop_start") : numberOf("loopstart");
        const std::optional<double> loopEnd = get("loop_end") ? numberOf("loop_end") : numberOf("loopend");
        std::optional<SourceLoop> loop;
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
        const bool loops = mode ? (*mode == "loop_continuous" || *mode == "loop_sustain") : loop.has_value();
        if (mode && *mode != "no_loop" && *mode != "one_shot" && !loops)
            instrument.notes.push_back(zone.name + ": loop_mode=" + *mode + " is not known; it plays once");
        if (loops && !loop)
            instrument.notes.push_back(zone.name + ": it is to loop, but neither the SFZ nor its file gives a loop; it "
                                       "plays once");
        if (loops)
            zone.loop = loop;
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
        instrument.notes.insert(instrument.notes.begin(), text);
    }
    if (withoutSample > 0)
        instrument.notes.push_back(file + ": " + std::to_string(withoutSample)
                                   + (withoutSample == 1 ? " region names no sample and is" : " regions name no sample and are")
                                   + " left out");
    if (instrument.zones.empty())
        throw std::runtime_error("The SFZ file " + path + " has no region that plays a sample.");
    return instrument;
}
