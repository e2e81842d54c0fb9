// SPDX-License-Identifier: GPL-3.0-or-later
// Backup before a Send: its name, and that a backup that cannot be kept leaves the Disk as it was.
#include "DiskSession.h"
#include "FileFixtures.h"
#include "SendBackup.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

using namespace fixtures;

namespace {

// 29,459 seconds into its day, that is 08:10:59: the name expected below ends in 08:10, so the
// seconds are cut off, not rounded up.
constexpr std::time_t k20270103At0810 = 1798963859; // 2027-01-03 08:10:59 UTC

// The image's own name is left unset, which is why its System shows as "" in the lists of names
// below.
SystemImage imageWith(const std::string& multisoundName, std::uint8_t seed)
{
    SystemImage image;
    image.multisounds.push_back(std::make_unique<Multisound>(makeMultisound(multisoundName, {10}, seed)));
    image.multisoundList.push_back({multisoundName, 10});
    return image;
}

class SendBackup : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The name is in local time: the test's is UTC.
#ifdef _WIN32
        _putenv_s("TZ", "UTC");
        // The C library takes up a changed TZ for certain only after this call.
        _tzset();
#else
        setenv("TZ", "UTC", 1);
        tzset();
#endif
    }
};

// "(no error)" equals none of the messages expected, so an action that throws nothing fails the
// comparison too.
std::string errorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(no error)";
}

TEST_F(SendBackup, IsNamedByTheLocalTimeAndMadeUnique)
{
    Disk disk;
    EXPECT_EQ(backupSystemName(disk, k20270103At0810), "Backup 2027-01-03 08:10");
    // With the plain name, (2) and (4) taken, (3) must come back: the lowest free number, neither
    // a count of the backups nor one past the highest.
    for (const char* name : {"Backup 2027-01-03 08:10", "Backup 2027-01-03 08:10 (2)", "Backup 2027-01-03 08:10 (4)"}) {
        SystemImage image;
        image.name = name;
        disk.addSystem(image);
    }
    EXPECT_EQ(backupSystemName(disk, k20270103At0810), "Backup 2027-01-03 08:10 (3)");
}

TEST_F(SendBackup, IsAddedAndSavedOrTheDiskStaysAsItWas)
{
    TempDir dir;
    const std::string path = dir.file("songs.dssdsk");
    {
        Disk disk("Songs");
        disk.addSystem(imageWith("PIANO   ", 1));
        disk.save(path);
    }
    DiskSession session;
    session.open(path);
    EXPECT_EQ(keepBackup(session, imageWith("STRINGS ", 2), k20270103At0810), "Backup 2027-01-03 08:10");
    {
        // A second Disk loaded from the path shows that the backup reached the file and not just
        // the session's memory.
        Disk saved;
        saved.load(path);
        EXPECT_EQ(saved.systemNames(), (std::vector<std::string>{"", "Backup 2027-01-03 08:10"}));
        EXPECT_EQ(saved.multisounds.size(), 2u);
    }
    EXPECT_FALSE(session.modified());

    // Taken after the first backup was saved. The second case writes these same bytes back, so the
    // file must count as changed even with equal contents, and the comparison after each case
    // still holds.
    const ByteVector file = readFile(path);
    const struct {
        const char* name;
        std::function<void()> before;
        SystemImage backup;
        std::string error;
    } cases[] = {
        {"a different multisound of a name in the Disk", [] {}, imageWith("PIANO   ", 9),
         "Name conflict when adding System to Disk. A different multisound named PIANO    is already in the Disk."},
        {"the file changed by another program", [&] { writeFile(path, file); }, imageWith("ORGAN   ", 3),
         "The Disk file " + path + " was changed by another program since it was loaded. Nothing was saved."},
    };
    // Order matters: the name conflict is tried while the file is still as the session saved it,
    // so the conflict alone can be the reason for refusal.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        session.disk().modified = true; // an edit not saved yet stays unsaved
        c.before();
        // A minute later the name would end in 08:11, so it can't clash with the backup already
        // kept.
        EXPECT_EQ(errorOf([&] { keepBackup(session, SystemImage(c.backup), k20270103At0810 + 60); }), c.error);
        EXPECT_EQ(session.disk().systemNames(), (std::vector<std::string>{"", "Backup 2027-01-03 08:10"}));
        EXPECT_EQ(session.disk().multisounds.size(), 2u);
        EXPECT_TRUE(session.modified());
        EXPECT_EQ(readFile(path), file);
    }

    // A new Disk has no path to save to: the backup must be refused before its System is added.
    DiskSession fresh;
    fresh.newDisk();
    EXPECT_EQ(errorOf([&] { keepBackup(fresh, imageWith("PIANO   ", 1), k20270103At0810); }),
              "The Disk has no file to keep the backup in. Save the Disk to a file first.");
    EXPECT_TRUE(fresh.disk().systems.empty());
}

} // namespace
