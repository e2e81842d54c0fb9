#include "MidiSettings.h"

#include "Utf8Path.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#ifdef _WIN32
#include "WindowsFile.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>
#endif

namespace {

void appendUtf8(std::string& out, unsigned long code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x110000) {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The attributes of one start tag, from just after its name to its closing '>'.
std::map<std::string, std::string> attributes(const std::string& text, std::size_t pos)
{
    std::map<std::string, std::string> result;
    while (pos < text.size()) {
        while (pos < text.size() && isSpace(text[pos]))
            ++pos;
        if (pos >= text.size() || text[pos] == '>' || text[pos] == '/')
            break;
        const std::size_t nameStart = pos;
        while (pos < text.size() && text[pos] != '=' && !isSpace(text[pos]) && text[pos] != '>')
            ++pos;
        const std::string name = text.substr(nameStart, pos - nameStart);
        while (pos < text.size() && isSpace(text[pos]))
            ++pos;
        if (pos >= text.size() || text[pos] != '=')
            break;
        ++pos;
        while (pos < text.size() && isSpace(text[pos]))
            ++pos;
        if (pos >= text.size() || (text[pos] != '"' && text[pos] != '\''))
            break;
        const char quote = text[pos++];
        const std::size_t end = text.find(quote, pos);
        if (end == std::string::npos)
            break;
        result[name] = decodeXmlEntities(text.substr(pos, end - pos));
        pos = end + 1;
    }
    return result;
}

} // namespace

std::string decodeXmlEntities(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::size_t end = text[i] == '&' ? text.find(';', i) : std::string::npos;
        if (end == std::string::npos || end - i > 12) {
            out += text[i];
            continue;
        }
        const std::string entity = text.substr(i + 1, end - i - 1);
        if (entity == "amp") out += '&';
        else if (entity == "lt") out += '<';
        else if (entity == "gt") out += '>';
        else if (entity == "quot") out += '"';
        else if (entity == "apos") out += '\'';
        else if (entity.size() > 1 && entity[0] == '#') {
            const bool hex = entity[1] == 'x' || entity[1] == 'X';
            char* stop = nullptr;
            const std::string digits = entity.substr(hex ? 2 : 1);
            const unsigned long code = std::strtoul(digits.c_str(), &stop, hex ? 16 : 10);
            if (digits.empty() || *stop != '\0') {
                out += text[i];
                continue;
            }
            appendUtf8(out, code);
        } else {
            out += text[i];
            continue;
        }
        i = end;
    }
    return out;
}

std::map<std::string, std::string> parsePropertiesXml(const std::string& text)
{
    std::map<std::string, std::string> values;
    for (std::size_t pos = text.find("<VALUE"); pos != std::string::npos; pos = text.find("<VALUE", pos + 1)) {
        const std::size_t after = pos + 6;
        if (after < text.size() && !isSpace(text[after]) && text[after] != '/' && text[after] != '>')
            continue;
        auto attrs = attributes(text, after);
        const auto name = attrs.find("name");
        const auto val = attrs.find("val");
        if (name != attrs.end() && val != attrs.end())
            values[name->second] = val->second;
    }
    return values;
}

std::string settingsFilePath()
{
#ifdef _WIN32
    // The framework keeps the app's settings in the user's (roaming) application data folder,
    // which Windows also names in %APPDATA%; the variable is read first, so that a test or a
    // portable set-up can point elsewhere.
    std::string folder;
    if (const wchar_t* appData = _wgetenv(L"APPDATA"); appData != nullptr && appData[0] != L'\0') {
        folder = windowsfile::utf8FromWide(appData);
    } else {
        wchar_t* known = nullptr;
        if (SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &known) == S_OK)
            folder = windowsfile::utf8FromWide(known);
        CoTaskMemFree(known);
    }
    return folder + "\\Tabrel\\Tabrel.config";
#else
    std::string folder;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && xdg[0] == '/')
        folder = xdg;
    else if (const char* home = std::getenv("HOME"); home != nullptr)
        folder = std::string(home) + "/.config";
    else
        folder = ".config";
    return folder + "/Tabrel/Tabrel.config";
#endif
}

MidiSettings readMidiSettings()
{
    MidiSettings settings;
    std::ifstream file(openablePath(settingsFilePath()), std::ios::binary);
    if (!file)
        return settings;
    std::ostringstream text;
    text << file.rdbuf();
    const auto values = parsePropertiesXml(text.str());
    if (auto it = values.find("midiindevice"); it != values.end())
        settings.inputDevice = it->second;
    if (auto it = values.find("midioutdevice"); it != values.end())
        settings.outputDevice = it->second;
    if (auto it = values.find("midichannel"); it != values.end())
        settings.channel = it->second;
    return settings;
}
