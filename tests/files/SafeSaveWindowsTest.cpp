// SPDX-License-Identifier: GPL-3.0-or-later
// Disk::save and Disk::load on Windows: the file is replaced only once the new one is complete,
// another program's hold on it is waited out or reported plainly, and every path is UTF-8,
// whatever the ANSI code page can name.
#include "Disk.h"
#include "FileFixtures.h"
#include "Utf8Path.h"
#include "WindowsFile.h"

#include <gtest/gtest.h>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <chrono>
#include <fstream>
#include <stdexcept>
#include <thread>

using namespace fixtures;

namespace {

namespace fs = std::filesystem;

std::string saveError(Disk& disk, const std::string& path)
{
    try {
        disk.save(path);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "(saved)";
}

// The target opened by another program that shares it for reading only, as an editor or a
// virus scanner does: it can be neither replaced nor deleted while held.
HANDLE holdOpen(const fs::path& path)
{
    return CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

void writeBytes(const fs::path& path, const ByteVector& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The names in a folder of any path length, listed with the wide API itself.
std::vector<std::string> namesIn(const std::string& folder)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW(windowsfile::widePath(folder + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..")
            names.push_back(windowsfile::utf8FromWide(name));
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
}

ByteVector bytesOf(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return ByteVector(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(DiskFileSaveWindows, FailedSaveKeepsTheOldFileAndSaysWhy)
{
    TempDir dir;
    Disk disk("New");
    fillSampleDisk(disk);

    // The parent is a file, the target a folder: nothing is written and nothing is left.
    writeFile(dir.file("plain"), {1, 2, 3});
    EXPECT_EQ(saveError(disk, dir.file("plain") + "\\d.dssdsk").rfind("Unable to write the file " + dir.file("plain") + "\\d.dssdsk: ", 0), 0u);
    fs::create_directory(dir.path() / "folder");
    EXPECT_EQ(saveError(disk, dir.file("folder")).rfind("Unable to write the file " + dir.file("folder") + ": ", 0), 0u);
    EXPECT_TRUE(fs::is_directory(dir.path() / "folder"));
    EXPECT_TRUE(disk.modified);

    // Held open by another program for longer than the wait: a message that says what to do.
    const ByteVector old = {9, 9, 9};
    writeFile(dir.file("d.dssdsk"), old);
    HANDLE held = holdOpen(dir.path() / "d.dssdsk");
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const auto start = std::chrono::steady_clock::now();
    const std::string error = saveError(disk, dir.file("d.dssdsk"));
    const auto waited = std::chrono::steady_clock::now() - start;
    CloseHandle(held);
    EXPECT_EQ(error, "Unable to write the file " + dir.file("d.dssdsk")
                         + ": The file is open in another program. Close it there and try again");
    EXPECT_GE(waited, std::chrono::milliseconds(1500));
    EXPECT_LT(waited, std::chrono::seconds(5));
    EXPECT_EQ(readFile(dir.file("d.dssdsk")), old);
    EXPECT_TRUE(disk.modified);
    EXPECT_EQ(filesIn(dir.path()), (std::vector<std::string>{"d.dssdsk", "folder", "plain"}));

    // A short hold (a virus scanner's look at the new file) is waited out.
    held = holdOpen(dir.path() / "d.dssdsk");
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    std::thread release([held] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        CloseHandle(held);
    });
    EXPECT_EQ(saveError(disk, dir.file("d.dssdsk")), "(saved)");
    release.join();
    EXPECT_FALSE(disk.modified);
    EXPECT_EQ(readFile(dir.file("d.dssdsk")), saveToBytes(disk));
    EXPECT_EQ(filesIn(dir.path()), (std::vector<std::string>{"d.dssdsk", "folder", "plain"}));

    // A read-only file is said to be one, at once.
    SetFileAttributesW(windowsfile::widePath(dir.file("d.dssdsk")).c_str(), FILE_ATTRIBUTE_READONLY);
    disk.setName("Again");
    const auto readOnlyStart = std::chrono::steady_clock::now();
    EXPECT_EQ(saveError(disk, dir.file("d.dssdsk")),
              "Unable to write the file " + dir.file("d.dssdsk") + ": " + windowsfile::errorText(ERROR_FILE_READ_ONLY));
    EXPECT_LT(std::chrono::steady_clock::now() - readOnlyStart, std::chrono::milliseconds(500));
    SetFileAttributesW(windowsfile::widePath(dir.file("d.dssdsk")).c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(filesIn(dir.path()), (std::vector<std::string>{"d.dssdsk", "folder", "plain"}));
}

TEST(DiskFileSaveWindows, LeftoversOfWritersThatAreGoneAreSweptAndWorkInProgressIsNot)
{
    TempDir dir;
    Disk disk("New");
    fillSampleDisk(disk);
    // A writer that died left its temporary file, closed; another writer still holds its own.
    const std::string gone = ".d.dssdsk.tabrel-0123456789ab.tmp", working = ".d.dssdsk.tabrel-ba9876543210.tmp";
    writeFile(dir.file(gone), {1, 2});
    writeFile(dir.file(working), {3, 4});
    HANDLE held = CreateFileW(windowsfile::widePath(dir.file(working)).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    disk.save(dir.file("d.dssdsk"));
    CloseHandle(held);
    EXPECT_EQ(filesIn(dir.path()), (std::vector<std::string>{working, "d.dssdsk"}));
    EXPECT_EQ(readFile(dir.file("d.dssdsk")), saveToBytes(disk));
}

TEST(DiskFileSaveWindows, PathsAreUtf8WhateverTheCodePageAndLengthAre)
{
    TempDir dir;
    Disk disk("Ünïcødé");
    fillSampleDisk(disk);

    const struct {
        const char* what;
        std::string folder; // UTF-8, under the test's folder
        std::string name;
    } rows[] = {
        {"accents and CJK", "Sämples ü 日本", "ディスク é.dssdsk"},
        {"beyond the 260 characters of a classic path", std::string(120, 'f') + "\\" + std::string(120, 'g'),
         std::string(60, 'n') + " ü.dssdsk"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string folder = pathUtf8(dir.path()) + "\\" + row.folder;
        const std::string path = folder + "\\" + row.name;
        ASSERT_TRUE(CreateDirectoryW(windowsfile::widePath(folder.substr(0, folder.rfind('\\'))).c_str(), nullptr)
                    || GetLastError() == ERROR_ALREADY_EXISTS);
        ASSERT_TRUE(CreateDirectoryW(windowsfile::widePath(folder).c_str(), nullptr));
        disk.save(path);
        disk.save(path); // the replace of an existing file too

        Disk loaded;
        loaded.load(path);
        EXPECT_EQ(loaded.name, "Ünïcødé");
        EXPECT_EQ(loaded.systemNames(), disk.systemNames());
        EXPECT_EQ(namesIn(folder), std::vector<std::string>{row.name});
    }
}

TEST(FloppyImportWindows, FindsTheMultisoundFilesInAFolderOfAnyName)
{
    TempDir dir;
    const fs::path folder = dir.path() / utf8Path("Disquette n°3 – Chœur");
    fs::create_directory(folder);
    writeBytes(folder / "SYSTEM.DS1", sampleFloppy().bytes());
    writeBytes(folder / "PNO!1.DMS", dmsFile({60, 40}));
    writeBytes(folder / "BASS.DMS", dmsFile({30}));
    writeBytes(folder / "CHOIR.DMS", dmsFile({20}));

    Disk disk;
    disk.load(pathUtf8(folder / "SYSTEM.DS1"));
    ASSERT_EQ(disk.systems.size(), 2u);
    EXPECT_EQ(disk.multisounds.size(), 5u); // the directory's five entries, one without its file

    // Saved beside the floppy files and read back byte for byte.
    const std::string saved = pathUtf8(folder / "Chœur.dssdsk");
    disk.save(saved);
    EXPECT_EQ(bytesOf(utf8Path(saved)), saveToBytes(disk));
}

} // namespace
