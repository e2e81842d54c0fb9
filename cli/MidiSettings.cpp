// SPDX-License-Identifier: GPL-3.0-or-later
#include "MidiSettings.h"

#include "Utf8Path.h"

#include <tinyxml2.h>

#include <cstdlib>
#include <cstring>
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

std::map<std::string, std::string> parsePropertiesXml(const std::string& text)
{
    // The framework writes <PROPERTIES> with one <VALUE name=".." val=".."/> per key; it reads a
    // file that is not well-formed, or whose root is another element, as holding no values.
    std::map<std::string, std::string> values;
    tinyxml2::XMLDocument document;
    if (document.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS)
        return values;
    const tinyxml2::XMLElement* root = document.RootElement();
    if (root == nullptr || std::strcmp(root->Name(), "PROPERTIES") != 0)
        return values;
    for (const auto* value = root->FirstChildElement("VALUE"); value != nullptr;
         value = value->NextSiblingElement("VALUE")) {
        const char* name = value->Attribute("name");
        const char* val = value->Attribute("val");
        if (name != nullptr && val != nullptr)
            values[name] = val;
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
    // A missing or unreadable file leaves every key at its default, as it does in the app.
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
