// SPDX-License-Identifier: GPL-3.0-or-later
#include "RunProgram.h"

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
// Runs a program to its end and returns its exit status with what it wrote to standard output and
// standard error, and splits a shell-style line into words. runProgram makes a Capture, whose two
// temporary files receive the child's output, and passes it to the run of the platform. That run
// waits for the child, so the files are read only after it has exited. Files rather than pipes
// mean that a child with much output cannot block on a full pipe while its parent waits.
extern char** environ;
#endif

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives empty text, not an error. Binary mode keeps line ends as the
// program wrote them.
std::string contentOf(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Two capture files of this run's own.
struct Capture {
    Capture()
    {
        // The counter keeps runs within one process apart, the process id keeps apart test
        // processes that share the temporary folder: the first run of process 812 writes
        // tabrel-run-812-0.out and tabrel-run-812-0.err.
        static std::atomic<unsigned> counter{0};
#ifdef _WIN32
        const auto process = std::to_string(GetCurrentProcessId());
#else
        const auto process = std::to_string(::getpid());
#endif
        const auto stem = "tabrel-run-" + process + "-" + std::to_string(counter++);
        out = fs::temp_directory_path() / (stem + ".out");
        err = fs::temp_directory_path() / (stem + ".err");
    }
    ~Capture()
    {
        // With an error code, a file that was never created or cannot be removed does not throw
        // out of the destructor.
        std::error_code ignored;
        fs::remove(out, ignored);
        fs::remove(err, ignored);
    }
    fs::path out, err;
};

#ifdef _WIN32

// The first conversion call only measures, the second fills. The length is passed explicitly, so
// no terminator is counted.
std::wstring wide(const std::string& text)
{
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring result(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), length);
    return result;
}

// One argument as CommandLineToArgvW (and the C runtime) reads it back: quoted, with the
// backslashes before a quote doubled.
std::wstring quotedArgument(const std::wstring& arg)
{
    // An empty argument has to be quoted, or it would vanish from the command line.
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos)
        return arg;
    std::wstring result = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Before a quote, n backslashes become 2n + 1, the last one escaping the quote: a\"b is
        // written a\\\"b. Before other characters they stay as they are.
        result.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        result += c;
    }
    // Trailing backslashes come before the closing quote, so they are doubled too; otherwise the
    // last one would escape it.
    result.append(backslashes * 2, L'\\');
    return result + L"\"";
}

// The test's own environment with the changes applied (names compared without case, as Windows
// does), as the block CreateProcessW takes.
std::wstring environmentBlock(const EnvironmentChanges& changes)
{
    std::vector<std::wstring> entries;
    if (wchar_t* block = GetEnvironmentStringsW()) {
        // The block is a run of null-terminated strings, ended by an empty one.
        for (const wchar_t* p = block; *p != L'\0'; p += wcslen(p) + 1)
            entries.emplace_back(p);
        FreeEnvironmentStringsW(block);
    }
    for (const auto& [name, value] : changes) {
        const std::wstring prefix = wide(name) + L"=";
        // The prefix includes the equals sign, so a change to PATH leaves PATHEXT alone.
        std::erase_if(entries, [&](const std::wstring& e) {
            return e.size() >= prefix.size() && _wcsnicmp(e.c_str(), prefix.c_str(), prefix.size()) == 0;
        });
        entries.push_back(prefix + wide(value));
    }
    std::wstring result;
    for (const auto& e : entries)
        result += e + L'\0';
    return result + L'\0';
}

int run(const std::string& program, const std::vector<std::string>& args, const EnvironmentChanges& environment,
        const Capture& capture)
{
    // A path as CMake names it ("/work/build/x.exe" under Wine) is made absolute first.
    const std::wstring path = fs::absolute(fs::path(std::u8string(program.begin(), program.end()))).wstring();
    std::wstring commandLine = quotedArgument(path);
    for (const auto& arg : args)
        commandLine += L" " + quotedArgument(wide(arg));

    // TRUE makes the handles inheritable; the child gets them only because CreateProcessW is also
    // told to inherit.
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    auto openForChild = [&](const std::wstring& name, DWORD access, DWORD disposition) {
        return CreateFileW(name.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, disposition,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    };
    HANDLE in = openForChild(L"NUL", GENERIC_READ, OPEN_EXISTING);
    HANDLE out = openForChild(capture.out.wstring(), GENERIC_WRITE, CREATE_ALWAYS);
    HANDLE err = openForChild(capture.err.wstring(), GENERIC_WRITE, CREATE_ALWAYS);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out;
    startup.hStdError = err;
    std::wstring block = environmentBlock(environment);
    PROCESS_INFORMATION process{};
    // CreateProcessW may write into the command line, hence the mutable buffer. The Unicode flag
    // is needed because the environment block is wide.
    const BOOL started = CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                        CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW, block.data(), nullptr,
                                        &startup, &process);
    CloseHandle(in);
    CloseHandle(out);
    CloseHandle(err);
    if (!started)
        return -1;
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(code);
}

#else

int run(const std::string& program, const std::vector<std::string>& args, const EnvironmentChanges& environment,
        const Capture& capture)
{
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        bool replaced = false;
        // Replaced entries are dropped here and appended below, so each changed name appears with
        // its new value only.
        for (const auto& change : environment)
            replaced = replaced || entry.rfind(change.first + "=", 0) == 0;
        if (!replaced)
            env.push_back(entry);
    }
    for (const auto& [name, value] : environment)
        env.push_back(name + "=" + value);

    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    // These pointers lead into the strings of env, which must not change from here until the
    // spawn.
    for (auto& entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, capture.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&files, 2, capture.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &files, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&files);
    if (spawned != 0)
        return -1;
    int status = 0;
    // A signal to the test process can interrupt the wait; only then is it tried again.
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    // A child ended by a signal gives -1, the same as one that could not be started.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

#endif

} // namespace

ProgramRun runProgram(const std::string& program, const std::vector<std::string>& args,
                      const EnvironmentChanges& environment)
{
    const Capture capture;
    ProgramRun result;
    result.status = run(program, args, environment, capture);
    result.out = contentOf(capture.out);
    result.err = contentOf(capture.err);
    return result;
}

std::vector<std::string> shellWords(const std::string& line)
{
    std::vector<std::string> words;
    std::string word;
    // inWord is kept apart from the word's text so that '' still yields an empty argument.
    bool inWord = false, quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c == '\'')
                quoted = false;
            else
                word += c;
        } else if (c == '\'') {
            quoted = inWord = true;
        } else if (c == '\\' && i + 1 < line.size()) {
            word += line[++i];
            inWord = true;
        } else if (c == ' ' || c == '\t') {
            if (inWord)
                words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        words.push_back(word);
    return words;
}
