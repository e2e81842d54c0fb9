// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <string>

// What Tabrel prints on standard error when it finds no display, one line each. Without DISPLAY
// the framework tries the display :0; when that display's socket is in socketFolder (on X11
// /tmp/.X11-unix) it is there but refused Tabrel, typically for want of the desktop session's
// authorisation, and a second line says so.
std::string noDisplayMessage(const char* displayVariable, const std::filesystem::path& socketFolder);
