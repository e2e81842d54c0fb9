// Disk::save replaces its file only once the new one is complete.
#include "Disk.h"
#include "FileFixtures.h"

#include <gtest/gtest.h>

#include <csignal>
#include <stdexcept>

#include <sys/resource.h>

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

} // namespace
