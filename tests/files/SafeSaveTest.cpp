// SPDX-License-Identifier: GPL-3.0-or-later
// Disk::save replaces its file only once the new one is complete, through the safe-output service.
#include "Disk.h"
#include "FileFixtures.h"
#include "SafeOutput.h"

#include <gtest/gtest.h>

#include <csignal>
#include <iostream>
#include <stdexcept>

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace fixtures;

namespace {

TEST(DiskFileSave, FailedSaveKeepsTheOldFileAndReportsTheReason)
{
    TempDir dir;
    Disk disk("New");
    fillSampleDisk(disk);
    ASSERT_TRUE(disk.modified);

    auto saveError = [&](const std::string& path) {
        try {
            disk.save(path);
        } catch (const std::runtime_error& e) {
            return std::string(e.what());
        }
        return std::string("(saved)");
    };

    // The parent is a file: nothing can be created.
    writeFile(dir.file("plain"), {1, 2, 3});
    EXPECT_EQ(saveError(dir.file("plain") + "/d.dssdsk"), "Unable to write the file " + dir.file("plain") + "/d.dssdsk: Not a directory");
    EXPECT_TRUE(disk.modified);

    // The target is a directory: the rename fails, the new file is removed.
    std::filesystem::create_directory(dir.file("folder"));
    EXPECT_EQ(saveError(dir.file("folder")), "Unable to write the file " + dir.file("folder") + ": Is a directory");
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("folder")));

    // Writing fails halfway (the file-size limit stands in for a full disk): the old file
    // stays whole and no partial file is left.
    const ByteVector old = {9, 9, 9};
    writeFile(dir.file("d.dssdsk"), old);
    std::filesystem::permissions(dir.file("d.dssdsk"), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 1000;
    setrlimit(RLIMIT_FSIZE, &small);
    const std::string error = saveError(dir.file("d.dssdsk"));
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_EQ(error, "Unable to write the file " + dir.file("d.dssdsk") + ": File too large");
    EXPECT_EQ(readFile(dir.file("d.dssdsk")), old);
    EXPECT_TRUE(disk.modified);
    EXPECT_EQ(filesIn(dir.path()), (std::vector<std::string>{"d.dssdsk", "folder", "plain"}));

    // A save that works replaces the file, keeps its permissions and leaves nothing beside it.
    disk.save(dir.file("d.dssdsk"));
    EXPECT_FALSE(disk.modified);
    EXPECT_EQ(readFile(dir.file("d.dssdsk")), saveToBytes(disk));
    EXPECT_EQ(std::filesystem::status(dir.file("d.dssdsk")).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(filesIn(dir.path()), (std::vector<std::string>{"d.dssdsk", "folder", "plain"}));

    // Through a symbolic link the file it points to is replaced and the link stays.
    std::filesystem::create_symlink("d.dssdsk", dir.file("link.dssdsk"));
    disk.setName("Renamed");
    disk.save(dir.file("link.dssdsk"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("link.dssdsk")));
    EXPECT_EQ(readFile(dir.file("d.dssdsk")), saveToBytes(disk));

    // A name as long as the file system allows can be saved, though a new file named after it
    // would be too long.
    TempDir longDir;
    const std::string longName = std::string(248, 'x') + ".dssdsk";
    disk.save(longDir.file(longName));
    EXPECT_EQ(readFile(longDir.file(longName)), saveToBytes(disk));
    EXPECT_EQ(filesIn(longDir.path()), (std::vector<std::string>{longName}));
}

std::string saveError(Disk& disk, const std::string& path)
{
    try {
        disk.save(path);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "(saved)";
}

TEST(SafeOutput, TargetsThatAreNoRegularFileAreRefusedAndLeftAsTheyAre)
{
    // Every special file is the test's own, in its folder: a save that went wrong replaces or
    // fills only what the test made, never the machine's /dev/null or /dev/full.
    TempDir dir;
    Disk disk("D");
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
    const std::string socketPath = dir.file("socket");
    const int sock = bindUnixSocket(socketPath);
    ASSERT_GE(sock, 0);
    std::filesystem::create_symlink(dir.file("fifo"), dir.file("to-fifo"));

    struct Row {
        std::string path;
        std::string reason;
        std::filesystem::file_type type;
    };
    std::vector<Row> rows = {
        {dir.file("fifo"), "it is a FIFO, not a regular file", std::filesystem::file_type::fifo},
        {dir.file("to-fifo"), "it is a FIFO, not a regular file", std::filesystem::file_type::fifo},
        {socketPath, "it is a socket, not a regular file", std::filesystem::file_type::socket},
    };
    std::vector<std::string> expected = {"fifo", "socket", "to-fifo"};
    // Device files only root may make: the numbers of the null and the full device, whose
    // writes go nowhere should one ever be opened.
    if (::mknod(dir.file("null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0
        && ::mknod(dir.file("full").c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0) {
        rows.push_back({dir.file("null"), "it is a device, not a regular file", std::filesystem::file_type::character});
        rows.push_back({dir.file("full"), "it is a device, not a regular file", std::filesystem::file_type::character});
        expected = {"fifo", "full", "null", "socket", "to-fifo"};
    } else {
        std::cout << "(no device files: only root may make them)\n";
    }
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(saveError(disk, row.path), "Unable to write the file " + row.path + ": " + row.reason);
        EXPECT_EQ(std::filesystem::status(row.path).type(), row.type);
    }
    ::close(sock);
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("to-fifo")));
    EXPECT_EQ(filesIn(dir.path()), expected);
}

TEST(SafeOutput, LinksAreFollowedToTheFileTheyNameEvenWhenItDoesNotExistYet)
{
    TempDir dir;
    std::filesystem::create_directory(dir.file("sub"));
    // A dangling link, reached through a second, relative link.
    std::filesystem::create_symlink("sub/new.dssdsk", dir.file("first.dssdsk"));
    std::filesystem::create_symlink("first.dssdsk", dir.file("second.dssdsk"));
    const ByteVector bytes = {1, 2, 3};
    writeFileAtomically(dir.file("second.dssdsk"), bytes);
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("first.dssdsk")));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("second.dssdsk")));
    EXPECT_EQ(readFile(dir.file("sub/new.dssdsk")), bytes);
    EXPECT_EQ(filesIn(dir.file("sub")), (std::vector<std::string>{"new.dssdsk"}));

    // A link to a folder, and a loop of links.
    std::filesystem::create_symlink("sub", dir.file("folder-link"));
    std::filesystem::create_symlink("loop-b", dir.file("loop-a"));
    std::filesystem::create_symlink("loop-a", dir.file("loop-b"));
    Disk disk("D");
    EXPECT_EQ(saveError(disk, dir.file("folder-link")), "Unable to write the file " + dir.file("folder-link") + ": Is a directory");
    EXPECT_EQ(saveError(disk, dir.file("loop-a")),
              "Unable to write the file " + dir.file("loop-a") + ": Too many levels of symbolic links");
}

// The temporary files of the writers of this target that were started in this directory.
std::vector<std::string> temporariesOf(const TempDir& dir, const std::string& target)
{
    std::vector<std::string> found;
    for (const auto& name : filesIn(dir.path()))
        if (isTemporaryNameFor(name, target))
            found.push_back(name);
    return found;
}

TEST(SafeOutput, LeftoversOfWritersThatAreGoneAreSweptByTheNextWriteOfTheTarget)
{
    TempDir dir;
    const std::string target = dir.file("d.dssdsk");
    writeFile(target, {9});
    // A writer still at work keeps its file.
    SafeOutputFile working(target);

    // A writer killed halfway through leaves its temporary file.
    const pid_t child = ::fork();
    if (child == 0) {
        SafeOutputFile file(target);
        const ByteVector half(5000, 7);
        file.write(half);
        file.seek(0); // pushes the bytes out to the file
        ::kill(::getpid(), SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    const std::vector<std::string> before = temporariesOf(dir, "d.dssdsk");
    ASSERT_EQ(before.size(), 2u);

    // Before the writer locked its files it named them after its process id.
    writeFile(target + ".tmp-999999999-0", {1});
    // Another target's leftover is not this write's business.
    writeFile(dir.file(".other.dssdsk.tabrel-0123456789ab.tmp"), {1});

    writeFileAtomically(target, {4, 5});
    EXPECT_EQ(readFile(target), (ByteVector{4, 5}));
    const std::vector<std::string> after = temporariesOf(dir, "d.dssdsk");
    ASSERT_EQ(after.size(), 1u);
    EXPECT_NE(std::find(before.begin(), before.end(), after[0]), before.end());
    EXPECT_FALSE(std::filesystem::exists(target + ".tmp-999999999-0"));
    EXPECT_TRUE(std::filesystem::exists(dir.file(".other.dssdsk.tabrel-0123456789ab.tmp")));

    // The writer at work finishes normally.
    working.write(ByteVector{6});
    working.commit();
    EXPECT_EQ(readFile(target), (ByteVector{6}));
    EXPECT_TRUE(temporariesOf(dir, "d.dssdsk").empty());
}

TEST(SafeOutput, AFileSizeLimitIsAnErrorNotTheEndOfTheProcess)
{
    // In a child, with SIGXFSZ at its default, which would end the process at the first write
    // past the limit.
    TempDir dir;
    const std::string target = dir.file("big.dssdsk");
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        std::signal(SIGXFSZ, SIG_DFL);
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 4096;
        setrlimit(RLIMIT_FSIZE, &limit);
        std::string message = "(written)";
        try {
            writeFileAtomically(target, ByteVector(3 << 20, 1));
        } catch (const std::runtime_error& e) {
            message = e.what();
        }
        (void)!::write(pipeFds[1], message.data(), message.size());
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    std::string message;
    char buffer[512];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        message.append(buffer, static_cast<std::size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child ended by signal " << WTERMSIG(status);
    EXPECT_EQ(message, "Unable to write the file " + target + ": File too large");
    EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{});
}

} // namespace
