// SPDX-License-Identifier: GPL-3.0-or-later
// The document layer both faces call: Open and its report, the floppy rule, files changed on disk,
// the lock of commands that change a Disk, received Systems, exports of a row.
#include "DiskFileLock.h"
#include "DiskSession.h"
#include "FileFixtures.h"
#include "ImportTarget.h"
#include "SyntheticSystem.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <thread>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace fixtures;

namespace {

SystemImage smallImage(const std::string& name, std::uint8_t seed = 1)
{
    SystemImage image;
    image.name = name;
    image.multisounds.push_back(std::make_unique<Multisound>(makeMultisound("PIANO   ", {10}, seed)));
    image.multisoundList.push_back({"PIANO   ", 10});
    return image;
}

void writeDisk(const std::string& path, const std::vector<std::string>& systems, const std::string& name = "Saved")
{
    Disk disk(name);
    for (const auto& system : systems)
        disk.addSystem(smallImage(system));
    disk.save(path);
}

std::vector<std::string> systemsIn(const std::string& path)
{
    Disk disk;
    disk.load(path);
    return disk.systemNames();
}

// A floppy set: SYS.DS1 with slot A in use and one multisound file, ONE.DMS.
void writeFloppySet(const TempDir& dir)
{
    FloppySystem floppy;
    floppy.slotNames = {{0, "A       "}};
    floppy.directory = {{"ONE     ", 5}};
    writeFile(dir.file("SYS.DS1"), floppy.bytes());
    writeFile(dir.file("ONE.DMS"), dmsFile({5}));
}

std::string errorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

const std::string kFirstLine = "Unable to load the file. It may be corrupted or it may not be a Tabrel file.";

TEST(DiskSession, OpenReplacesTheDiskOnlyByOneThatLoadedAndSaysWhyNot)
{
    TempDir dir;
    writeDisk(dir.file("good.dssdsk"), {"One", "Two"}, "Good");
    writeFile(dir.file("empty.dssdsk"), {});
    writeFile(dir.file("junk.dssdsk"), {1, 2, 3, 4, 5, 6});

    DiskSession session;
    EXPECT_FALSE(session.isOpen());
    const LoadReport& report = session.open(dir.file("good.dssdsk"));
    EXPECT_TRUE(report.clean());
    EXPECT_FALSE(report.floppy);
    EXPECT_EQ(session.disk().systemNames(), (std::vector<std::string>{"One", "Two"}));
    EXPECT_EQ(session.path(), dir.file("good.dssdsk"));
    EXPECT_FALSE(session.modified());

    const struct {
        const char* file;
        const char* reason; // null: any reason of its own
    } failures[] = {{"absent.dssdsk", "Unable to open the file. There is no such file."}, {"empty.dssdsk", "File size is 0"}, {"junk.dssdsk", nullptr}};
    for (const auto& f : failures) {
        SCOPED_TRACE(f.file);
        const std::string message = errorOf([&] { session.open(dir.file(f.file)); });
        ASSERT_EQ(message.rfind(kFirstLine + "\n", 0), 0u) << message;
        const std::string reason = message.substr(kFirstLine.size() + 1);
        if (f.reason != nullptr) {
            EXPECT_EQ(reason, f.reason);
        } else {
            EXPECT_FALSE(reason.empty());
            EXPECT_EQ(reason.find('\n'), std::string::npos);
        }
        EXPECT_EQ(session.disk().name, "Good");
        EXPECT_EQ(session.path(), dir.file("good.dssdsk"));
    }
}

TEST(DiskSession, AFloppySetIsOnlyReadWhateverItsFilesAreCalled)
{
    TempDir dir;
    writeFloppySet(dir);
    // The same system file under a name that does not say what it is: told by content.
    writeFile(dir.file("backup.bin"), readFile(dir.file("SYS.DS1")));
    const ByteVector system = readFile(dir.file("SYS.DS1"));
    const ByteVector multisound = readFile(dir.file("ONE.DMS"));

    DiskSession session;
    EXPECT_TRUE(session.open(dir.file("SYS.DS1")).floppy);
    EXPECT_TRUE(session.saveNeedsNewName());
    EXPECT_FALSE(errorOf([&] { session.save(); }).empty());
    for (const char* target : {"SYS.DS1", "backup.bin"}) {
        SCOPED_TRACE(target);
        EXPECT_NE(errorOf([&] { session.saveAs(dir.file(target)); }).find("which Tabrel only reads"), std::string::npos);
        EXPECT_NE(errorOf([&] { session.exportRow(0, ExportFormat::wave, dir.file(target)); }).find("only reads"),
                  std::string::npos);
    }
    EXPECT_EQ(readFile(dir.file("SYS.DS1")), system);
    EXPECT_EQ(readFile(dir.file("backup.bin")), system);

    // Its multisound files are the set's too, once the load names them.
    if (session.loadReport().filesRead.size() > 1) {
        EXPECT_NE(errorOf([&] { session.saveAs(dir.file("ONE.DMS")); }).find("only reads"), std::string::npos);
        EXPECT_NE(errorOf([&] { session.saveCopyAs(dir.file("ONE.DMS")); }).find("only reads"), std::string::npos);
    }
    EXPECT_EQ(readFile(dir.file("ONE.DMS")), multisound);

    // A Disk file of its own is fine, and from then on Save writes there.
    session.saveAs(dir.file("SYS.dssdsk"));
    EXPECT_FALSE(session.saveNeedsNewName());
    EXPECT_EQ(session.path(), dir.file("SYS.dssdsk"));
    EXPECT_EQ(systemsIn(dir.file("SYS.dssdsk")), (std::vector<std::string>{"System A"}));
    session.disk().setName("Renamed");
    session.save();
    EXPECT_FALSE(session.modified());
}

TEST(DiskSession, ACopyNeverGoesOverAFileItWasReadFrom)
{
    TempDir dir;
    writeDisk(dir.file("in.dssdsk"), {"One"});
    const ByteVector in = readFile(dir.file("in.dssdsk"));
#ifdef _WIN32
    // Symbolic links need a privilege on Windows; a hard link is another name for the file too.
    std::filesystem::create_hard_link(dir.file("in.dssdsk"), dir.file("link.dssdsk"));
#else
    std::filesystem::create_symlink(dir.file("in.dssdsk"), dir.file("link.dssdsk"));
#endif

    DiskSession session;
    session.open(dir.file("in.dssdsk"));
    for (const char* target : {"in.dssdsk", "link.dssdsk"}) {
        SCOPED_TRACE(target);
        EXPECT_EQ(errorOf([&] { session.saveCopyAs(dir.file(target)); }),
                  "The output file " + dir.file(target) + " is the input file.");
    }
    EXPECT_EQ(readFile(dir.file("in.dssdsk")), in);
    session.saveCopyAs(dir.file("out.dssdsk"));
    EXPECT_EQ(readFile(dir.file("out.dssdsk")), in);
}

TEST(DiskSession, AFileChangedOnDiskSinceItWasLoadedIsNotSilentlyReplaced)
{
    TempDir dir;
    const std::string path = dir.file("songs.dssdsk");
    writeDisk(path, {"Mine"});
    DiskSession session;
    session.open(path);
    EXPECT_FALSE(session.changedOnDisk());

    // Someone else saves a Disk there meanwhile.
    writeDisk(path, {"Theirs", "More"});
    EXPECT_TRUE(session.changedOnDisk());
    session.disk().setName("Edited");
    const std::string message = errorOf([&] { session.save(); });
    EXPECT_EQ(message, "The Disk file " + path + " was changed by another program since it was loaded. Nothing was saved.");
    EXPECT_EQ(systemsIn(path), (std::vector<std::string>{"Theirs", "More"}));
    EXPECT_TRUE(session.modified());

    // Asked and answered: replace it. The file as saved is the one known from now on.
    session.save(DiskSession::IfChanged::replace);
    EXPECT_EQ(systemsIn(path), (std::vector<std::string>{"Mine"}));
    EXPECT_FALSE(session.changedOnDisk());
    session.disk().setName("Again");
    session.save();
    EXPECT_FALSE(session.modified());

    // Removed meanwhile counts as changed too.
    std::filesystem::remove(path);
    EXPECT_TRUE(session.changedOnDisk());
}

TEST(DiskSession, ACommandThatChangesADiskHoldsItAgainstOtherSaves)
{
    TempDir dir;
    const std::string path = dir.file("shared.dssdsk");
    writeDisk(path, {"First"});
    {
        DiskSession command;
        command.openForChange(path, "receive into that.");
        // The app saving the same file meanwhile is told, and writes nothing.
        DiskSession app;
        app.open(path);
        app.disk().setName("From the app");
        EXPECT_EQ(errorOf([&] { app.save(); }),
                  "The Disk file " + path + " is being changed by tabrel-cli. Save again once it has finished.");
        EXPECT_FALSE(DiskFileLock(path, DiskFileLock::Wait::no).held());

        command.addReceived(smallImage("x"));
        command.save();
    }
    EXPECT_TRUE(DiskFileLock(path, DiskFileLock::Wait::no).held());
    EXPECT_EQ(systemsIn(path), (std::vector<std::string>{"First", "New System 1"}));
}

// A file that does not exist yet is locked on its own, not with every other new file of its
// folder; two on the same one still take turns, and no lock file is left beside the Disks.
TEST(DiskFileLock, EachNewFileOfAFolderHasALockOfItsOwn)
{
    TempDir dir;
    const std::string first = dir.file("out1.dssdsk");
    const std::string second = dir.file("out2.dssdsk");
    auto heldFirst = std::make_unique<DiskFileLock>(first, DiskFileLock::Wait::no);
    ASSERT_TRUE(heldFirst->held());
    {
        DiskFileLock heldSecond(second, DiskFileLock::Wait::no);
        EXPECT_TRUE(heldSecond.held());
        EXPECT_FALSE(DiskFileLock(first, DiskFileLock::Wait::no).held());
        EXPECT_FALSE(DiskFileLock(second, DiskFileLock::Wait::no).held());
    }
    // A save into a third new file of the folder, as convert makes one, is nobody's business.
    DiskSession convert;
    convert.newDisk();
    EXPECT_EQ(errorOf([&] { convert.saveAs(dir.file("out3.dssdsk")); }), "");
    EXPECT_EQ(errorOf([&] { convert.saveAs(first); }),
              "The Disk file " + first + " is being changed by tabrel-cli. Save again once it has finished.");

    // One waiting for the new file while its holder makes it ends up holding the made file.
    std::unique_ptr<DiskFileLock> waiter;
    std::promise<void> waits;
    std::thread waiting([&] {
        waiter = std::make_unique<DiskFileLock>(first, DiskFileLock::Wait::untilFree, [&] { waits.set_value(); });
    });
    EXPECT_EQ(waits.get_future().wait_for(std::chrono::seconds(20)), std::future_status::ready);
    writeDisk(first, {"Made"});
    heldFirst.reset();
    waiting.join();
    ASSERT_TRUE(waiter->held());
    EXPECT_FALSE(DiskFileLock(first, DiskFileLock::Wait::no).held());
    waiter.reset();
    EXPECT_TRUE(DiskFileLock(first, DiskFileLock::Wait::no).held());
    EXPECT_EQ(filesIn(dir.path()), (std::vector<std::string>{"out1.dssdsk", "out3.dssdsk"}));
}

// Sockets and a file made unreadable with chmod: POSIX's.
#ifndef _WIN32
// A holder that ended without removing its lock file (killed) leaves it only until the next lock
// of that Disk file.
TEST(DiskFileLock, ALockFileLeftBehindGoesWithTheNextLock)
{
    TempDir dir;
    const std::string path = dir.file("new.dssdsk");
    writeFile(dir.file(".new.dssdsk.tabrel-lock"), {});
    EXPECT_TRUE(DiskFileLock(path, DiskFileLock::Wait::no).held());
    EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{});

    writeFile(dir.file(".new.dssdsk.tabrel-lock"), {});
    writeDisk(path, {"Made"});
    EXPECT_TRUE(DiskFileLock(path, DiskFileLock::Wait::no).held());
    EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"new.dssdsk"});
}

TEST(DiskSession, ATargetThatCannotBeOpenedIsNotTakenForOneThatIsLocked)
{
    // The lock cannot be taken on a socket or on a file this user may not read; the save then
    // says what is wrong with the target, not that another tabrel-cli holds it.
    TempDir dir;
    const std::string socketPath = dir.file("socket");
    const int sock = bindUnixSocket(socketPath);
    ASSERT_GE(sock, 0);
    const std::string writeOnly = dir.file("write-only.dssdsk");
    writeDisk(writeOnly, {"Old"});
    ASSERT_EQ(::chmod(writeOnly.c_str(), 0200), 0);

    DiskSession session;
    session.newDisk();
    session.addReceived(smallImage("New"));
    EXPECT_EQ(errorOf([&] { session.saveAs(socketPath); }),
              "Unable to write the file " + socketPath + ": it is a socket, not a regular file");
    if (::geteuid() != 0) { // root reads every file
        session.saveAs(writeOnly);
        ASSERT_EQ(::chmod(writeOnly.c_str(), 0600), 0);
        EXPECT_EQ(systemsIn(writeOnly), (std::vector<std::string>{"New"}));
    }
    ::close(sock);
}
#endif

TEST(DiskSession, ACommandFailsClearlyWhenItsDiskChangedUnderIt)
{
    TempDir dir;
    const struct {
        const char* name;
        bool existed;
        std::function<void(const std::string&)> meanwhile;
    } cases[] = {
        {"rewritten", true, [](const std::string& p) { writeDisk(p, {"Other"}); }},
        {"removed", true, [](const std::string& p) { std::filesystem::remove(p); }},
        {"created", false, [](const std::string& p) { writeDisk(p, {"Other"}); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file(std::string(c.name) + ".dssdsk");
        if (c.existed)
            writeDisk(path, {"Mine"});
        DiskSession command;
        command.openForChange(path, "receive into that.");
        command.addReceived(smallImage("x"));
        c.meanwhile(path); // a program that takes no lock
        EXPECT_EQ(errorOf([&] { command.save(); }),
                  "The Disk file " + path + " was changed by another program since it was loaded. Nothing was saved.");
    }
}

TEST(DiskSession, OpenForChangeRefusesWhatItCouldNotSaveBeforeAnythingStarts)
{
    TempDir dir;
    writeFloppySet(dir);
    writeFile(dir.file("plain"), {1});
    std::filesystem::create_directory(dir.file("folder"));
    // Links whose own folder takes files, but not the folder of the file they lead to (Windows
    // keeps symbolic links from users without a privilege: there the rows stand without them).
#ifndef _WIN32
    std::filesystem::create_symlink(dir.file("none") + "/new.dssdsk", dir.file("to-missing-folder.dssdsk"));
    std::filesystem::create_symlink(dir.file("plain") + "/new.dssdsk", dir.file("to-a-file.dssdsk"));
#endif
    const struct {
        const char* name;
        std::string path;
        const char* start;
    } cases[] = {
        {"floppy system file", dir.file("SYS.DS1"), "The file is a DSS-1 floppy system file, which Tabrel only reads."},
        {"folder that is a file", dir.file("plain") + "/new.dssdsk", "Unable to write the file "},
        {"missing folder", dir.file("none") + "/new.dssdsk", "Unable to write the file "},
        {"a folder as the Disk", dir.file("folder"), "Unable to"},
#ifndef _WIN32
        {"link into a missing folder", dir.file("to-missing-folder.dssdsk"), "Unable to write the file "},
        {"link into a file", dir.file("to-a-file.dssdsk"), "Unable to write the file "},
#endif
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DiskSession session;
        const std::string message = errorOf([&] { session.openForChange(c.path, "receive into that."); });
        EXPECT_EQ(message.rfind(c.start, 0), 0u) << message;
    }
#ifdef _WIN32
    EXPECT_EQ(filesIn(dir.path()), (std::vector<std::string>{"ONE.DMS", "SYS.DS1", "folder", "plain"}));
#else
    EXPECT_EQ(filesIn(dir.path()), (std::vector<std::string>{"ONE.DMS", "SYS.DS1", "folder", "plain", "to-a-file.dssdsk",
                                                             "to-missing-folder.dssdsk"}));
#endif

    // A Disk that does not exist yet starts as the app's New makes one.
    DiskSession fresh;
    fresh.openForChange(dir.file("new.dssdsk"), "receive into that.");
    EXPECT_EQ(fresh.disk().name, "New Disk");
    EXPECT_TRUE(fresh.disk().systems.empty());
    EXPECT_FALSE(std::filesystem::exists(dir.file("new.dssdsk")));
}

TEST(DiskSession, ReceivedSystemsAreNamedByTheFirstFreeNumberUnlessNamed)
{
    DiskSession session;
    session.newDisk();
    EXPECT_EQ(session.addReceived(smallImage("")), 0u);
    EXPECT_EQ(session.addReceived(smallImage(""), std::string("Strings")), 1u);
    EXPECT_EQ(session.addReceived(smallImage("")), 2u);
    session.disk().renameSystem(0, "Renamed");
    session.addReceived(smallImage(""));
    EXPECT_EQ(session.disk().systemNames(),
              (std::vector<std::string>{"Renamed", "Strings", "New System 2", "New System 1"}));
    EXPECT_TRUE(session.modified());

    // A conflicting multisound leaves the Disk as it was.
    EXPECT_FALSE(errorOf([&] { session.addReceived(smallImage("", 9)); }).empty());
    EXPECT_EQ(session.disk().systems.size(), 4u);
}

TEST(DiskSession, ExportOfARowPacksThatSystem)
{
    TempDir dir;
    DiskSession session;
    session.newDisk();
    session.addReceived(smallImage("Twin"));
    SystemImage empty;
    empty.name = "Twin"; // the same name, no multisounds
    session.addReceived(std::move(empty), std::string("Twin"));
    EXPECT_EQ(session.exportRow(0, ExportFormat::soundFont, dir.file("first.zip")).entries, 1);
    EXPECT_EQ(session.exportRow(1, ExportFormat::soundFont, dir.file("second.zip")).entries, 0);
    EXPECT_TRUE(std::filesystem::exists(dir.file("first.zip")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("second.zip")));
    EXPECT_EQ(session.exportRow(0, ExportFormat::wave, dir.file("waves.zip")).entries, 2); // LoopInfo.txt and one sound
}

} // namespace

TEST(ImportTarget, AFullSystemAndATakenNameAreRefusedBeforeAnyFileIsRead)
{
    Disk disk("Imports");
    std::vector<Multisound> sixteen;
    for (int i = 0; i < 16; ++i)
        sixteen.push_back(makeLoopedMultisound("M" + std::to_string(i), {10}));
    disk.addSystem(makeImage("Full", sixteen));
    disk.addSystem(makeImage("Room", {makeLoopedMultisound("PIANO", {10})}));
    try {
        ImportTarget full(disk, 0u, "");
        FAIL() << "a System of 16 multisounds takes no more";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "The System named Full holds 16 multisounds already, as many as the DSS-1 holds.");
    }
    const ImportTarget room(disk, 1u, "");
    EXPECT_EQ(room.nextNumber(), 1);
    EXPECT_THROW(room.checkName("PIANO   "), std::runtime_error);
    EXPECT_NO_THROW(room.checkName("PIANO2  "));

    // A new System is made only when the multisound is added.
    const ImportTarget made(disk, std::nullopt, "Fresh");
    EXPECT_EQ(disk.systems.size(), 2u);
    EXPECT_EQ(made.add(disk, makeLoopedMultisound("NEW", {10})), 2u);
    EXPECT_EQ(disk.systems[2].name, "Fresh");
}

TEST(OutputPath, TheExtensionIsAddedUnlessTheNameEndsInIt)
{
    const struct {
        const char* chosen;
        const char* extension;
        ExtensionCase letterCase;
        const char* path;
        bool appended;
    } cases[] = {
        {"/x/songs", ".zip", ExtensionCase::exact, "/x/songs.zip", true},
        {"/x/songs.zip", ".zip", ExtensionCase::exact, "/x/songs.zip", false},
        {"/x/fonts.ZIP", ".zip", ExtensionCase::exact, "/x/fonts.ZIP.zip", true},
        {"/x/tone.WAV", ".wav", ExtensionCase::any, "/x/tone.WAV", false},
        {"/x/wav", ".wav", ExtensionCase::any, "/x/wav.wav", true},
    };
    for (const auto& c : cases) {
        const OutputPath output = withExtension(c.chosen, c.extension, c.letterCase);
        EXPECT_EQ(output.path, c.path) << c.chosen;
        EXPECT_EQ(output.appended, c.appended) << c.chosen;
    }
}
