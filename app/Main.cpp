// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommandLineAnswer.h"
#include "TabrelApplication.h"

#include <string>
#include <vector>

#if JUCE_WINDOWS
#include <windows.h>
#include <shellapi.h>
#else
#include <cstdio>
#endif

// Starts the program, either to answer on the command line or to run the application. The words
// after the program's name go to commandLineAnswer; if it returns a text, writeAnswer prints it
// and the process ends with 0 before any application object exists. Otherwise the factory function
// defined by the macro here is handed to JUCE, whose main then runs the application.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE("-Wmissing-prototypes")
JUCE_CREATE_APPLICATION_DEFINE(TabrelApplication)
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

namespace {

#if JUCE_WINDOWS
std::vector<std::string> commandLineWords()
{
    std::vector<std::string> words;
    int count = 0;
    if (wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &count)) {
        // Word 0 is the program's own name. If the splitting fails, the list stays empty.
        for (int i = 1; i < count; ++i)
            words.push_back(juce::String(argv[i]).toStdString());
        LocalFree(argv);
    }
    return words;
}

// A program of the GUI subsystem has no console of its own: the answer goes to standard output
// when that is redirected (a pipe, a file), else to the console of the command prompt it was
// started from.
void writeAnswer(const std::string& text)
{
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    bool ownHandle = false;
    if ((out == nullptr || out == INVALID_HANDLE_VALUE) && AttachConsole(ATTACH_PARENT_PROCESS)) {
        out = CreateFileW(L"CONOUT$", GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        ownHandle = out != INVALID_HANDLE_VALUE;
    }
    if (out == nullptr || out == INVALID_HANDLE_VALUE)
        return;
    DWORD mode = 0, written = 0;
    // This call succeeds only on a console, which is given UTF-16 so that its code page does not
    // matter; a pipe or file gets the UTF-8 bytes unchanged.
    if (GetConsoleMode(out, &mode)) {
        const std::wstring wide = juce::String::fromUTF8(text.data(), static_cast<int>(text.size())).toWideCharPointer();
        WriteConsoleW(out, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    } else {
        WriteFile(out, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    }
    // Only the console handle opened above is closed; the standard handle belongs to the process.
    if (ownHandle)
        CloseHandle(out);
}
#else
void writeAnswer(const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}
#endif

} // namespace

#if JUCE_WINDOWS
int __stdcall WinMain(HINSTANCE, HINSTANCE, char*, int)
{
    if (const auto answer = commandLineAnswer(commandLineWords())) {
        writeAnswer(*answer);
        return 0;
    }
    // Must be set before main, which calls it to create the application.
    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
    return juce::JUCEApplicationBase::main();
}
#else
int main(int argc, char* argv[])
{
    if (const auto answer = commandLineAnswer(std::vector<std::string>(argv + 1, argv + argc))) {
        writeAnswer(*answer);
        return 0;
    }
    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
    return juce::JUCEApplicationBase::main(argc, const_cast<const char**>(argv));
}
#endif
