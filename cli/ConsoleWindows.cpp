// SPDX-License-Identifier: GPL-3.0-or-later
#include "Console.h"

#include "WindowsFile.h"

#include <boost/filesystem/detail/utf8_codecvt_facet.hpp>
#include <boost/filesystem/path.hpp>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <shellapi.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <locale>

namespace {

// Lets the console's own escape sequences through (the progress bar clears its line with one).
void enableEscapeSequences(DWORD handleId)
{
    HANDLE handle = GetStdHandle(handleId);
    DWORD mode = 0;
    if (handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode))
        SetConsoleMode(handle, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
}

} // namespace

ConsoleSession::ConsoleSession(int, char**)
{
    int count = 0;
    if (wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
        for (int i = 1; i < count; ++i)
            arguments_.push_back(windowsfile::utf8FromWide(wide[i]));
        LocalFree(wide);
    }

    // Bytes go out as they are: UTF-8 text with LF line ends, as on Linux, so that what a
    // command prints is the same file on both systems; a console shows it as UTF-8.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    savedOutputCodePage_ = GetConsoleOutputCP();
    if (savedOutputCodePage_ != 0)
        SetConsoleOutputCP(CP_UTF8);
    enableEscapeSequences(STD_OUTPUT_HANDLE);
    enableEscapeSequences(STD_ERROR_HANDLE);

    // Boost.Filesystem reads narrow paths in the ANSI code page unless told otherwise.
    boost::filesystem::path::imbue(std::locale(std::locale(), new boost::filesystem::detail::utf8_codecvt_facet));
}

ConsoleSession::~ConsoleSession()
{
    std::fflush(stdout);
    std::fflush(stderr);
    // The console's code page outlives the program: it is given back.
    if (savedOutputCodePage_ != 0)
        SetConsoleOutputCP(savedOutputCodePage_);
}
