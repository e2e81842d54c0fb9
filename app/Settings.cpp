// SPDX-License-Identifier: GPL-3.0-or-later
#include "Settings.h"

#include <cstdlib>

// Defines how and where the settings are stored, supplies their defaults and converts single
// entries. The name parts set in the options are what defaultSettingsFile joins into a path on
// Linux and BSD. The recent files share one string value, which recentFileList decodes and
// rememberRecentFile rewrites. These functions work on the property set they are given and leave
// saving to its owner.
juce::PropertiesFile::Options tabrelPropertiesOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Tabrel";
    options.filenameSuffix = "config";
    options.folderName = "Tabrel";
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = 3000;
    return options;
}

juce::File defaultSettingsFile(const juce::PropertiesFile::Options& options)
{
#if JUCE_LINUX || JUCE_BSD
    // The framework's Linux default is ~/Tabrel; desktops expect the XDG configuration folder.
    juce::File base;
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    const juce::String xdgPath = xdg != nullptr ? juce::String::fromUTF8(xdg) : juce::String();
    // An unset, empty or relative XDG_CONFIG_HOME falls back to ~/.config.
    if (juce::File::isAbsolutePath(xdgPath))
        base = juce::File(xdgPath);
    else
        base = juce::File::getSpecialLocation(juce::File::userHomeDirectory).getChildFile(".config");
    return base.getChildFile(options.folderName)
        .getChildFile(options.applicationName + "." + options.filenameSuffix);
#else
    return options.getDefaultFile();
#endif
}

void fillDefaultSettings(juce::PropertySet& defaults)
{
    juce::String cwd = juce::File::getCurrentWorkingDirectory().getFullPathName();
    // A root folder already ends in the separator, which must not be doubled.
    if (!cwd.endsWith(juce::File::getSeparatorString()))
        cwd += juce::File::getSeparatorString();
    defaults.setValue(SettingsKeys::midiInDevice, juce::String());
    defaults.setValue(SettingsKeys::midiOutDevice, juce::String());
    defaults.setValue(SettingsKeys::midiChannel, "1");
    defaults.setValue(SettingsKeys::lastDirectory, cwd);
}

std::string settingString(const juce::PropertySet& settings, const char* key)
{
    return settings.getValue(key, juce::String()).toStdString();
}

long settingMidiChannel(const juce::PropertySet& settings)
{
    // strtol is atol with defined behaviour on overflow (it saturates).
    const std::string text = settingString(settings, SettingsKeys::midiChannel);
    // The range is not checked here, so callers must do it: "12x" gives 12, an empty text 0 and
    // "99" gives 99.
    return std::strtol(text.c_str(), nullptr, 10);
}

juce::StringArray recentFileList(const juce::PropertySet& settings)
{
    juce::StringArray files = juce::StringArray::fromLines(settings.getValue(SettingsKeys::recentFiles));
    files.removeEmptyStrings();
    // The comparison is case-sensitive and the first of equal paths stays, which keeps the newest
    // position.
    files.removeDuplicates(false);
    while (files.size() > kMaxRecentFiles)
        files.remove(files.size() - 1);
    return files;
}

void rememberRecentFile(juce::PropertySet& settings, const juce::String& path)
{
    juce::StringArray files = recentFileList(settings);
    // Removing the path first moves a known file to the front instead of listing it twice: A, B, C
    // becomes C, A, B when C is opened.
    files.removeString(path);
    files.insert(0, path);
    // A new path on a full list makes nine entries, so the oldest drops off.
    while (files.size() > kMaxRecentFiles)
        files.remove(files.size() - 1);
    settings.setValue(SettingsKeys::recentFiles, files.joinIntoString("\n"));
}
