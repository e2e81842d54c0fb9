// SPDX-License-Identifier: GPL-3.0-or-later
// The emulator's memory kept in a Disk file: the built-in "DSS-1 Emulator" remembering between
// runs through the real client code, the files it refuses, and what it must not write.
#include "BuiltInEmulator.h"
#include "DiskFileLock.h"
#include "Dss1Protocol.h"
#include "EmulatorMemoryFile.h"
#include "EmulatorTestSupport.h"
#include "ExpectSameImage.h"
#include "MidiDrivers.h"
#include "MidiIoDevice.h"
#include "SyntheticSystem.h"

#include "AtomicFile.h"
#include "Disk.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include <csignal>

#ifndef _WIN32
#include <sys/resource.h>
#endif
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The emulator's memory is tested at two levels: through the built-in MIDI backend, as a client
// program meets it, and through EmulatorMemoryFile directly. acquire takes the file and loads it
// into the emulator, received changes are then written to it, and release gives it up and returns
// the failure text if writing failed. The tests read the file back after release, or compare its
// bytes where nothing may have been written. Each test works in a folder of its own, removed when
// the test ends.
class TempFolder {
public:
    TempFolder()
    {
        // The process number and the test's name keep parallel runs and different tests apart. The
        // name comes from the running test, so a TempFolder can be made only inside one.
        path_ = fs::temp_directory_path()
                / ("tabrel-emulator-memory-" + std::to_string(::getpid()) + "-"
                   + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process numbers are used again, so a folder left by a run that broke off may have this
        // very name and is cleared first.
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempFolder() { fs::remove_all(path_); }
    fs::path operator/(const std::string& name) const { return path_ / name; }

private:
    fs::path path_;
};

Bytes bytesOf(const fs::path& path)
{
    return readWholeFile(path.string());
}

// One run of a program that uses the built-in emulator: its drivers, a device on it, one transfer.
SystemImage receiveFromBuiltIn(const std::string& memoryPath)
{
    // The device is built on the drivers and the protocol on the device, so they are declared in
    // this order and destroyed in reverse. All of them end with the function, which makes the next
    // call a new run with nothing but the file to remember by.
    MidiDrivers drivers(builtInEmulatorBackend(memoryPath));
    MidiIoDevice device(drivers);
    device.open("DSS-1 Emulator", "DSS-1 Emulator");
    Dss1Protocol protocol{&device, 0};
    EXPECT_TRUE(protocol.identify());
    SystemImage image;
    EXPECT_TRUE(image.receive(protocol, {}));
    return image;
}

void sendToBuiltIn(const std::string& memoryPath, SystemImage image)
{
    MidiDrivers drivers(builtInEmulatorBackend(memoryPath));
    MidiIoDevice device(drivers);
    device.open("DSS-1 Emulator", "DSS-1 Emulator");
    Dss1Protocol protocol{&device, 0};
    EXPECT_TRUE(image.send(protocol, {}));
}

SystemImage mine()
{
    SystemImage image = makeImage("Mine", {makeLoopedMultisound("STRINGS ", {300, 200}), makeLoopedMultisound("BRASS   ", {2500})});
    for (std::size_t k = 0; k < image.programs.size(); ++k)
        image.programs[k].name = "MINE " + std::to_string(10 + k) + " ";
    image.programs[5].params[0] = 0x55;
    for (std::size_t i = 0; i < image.multisounds.size(); ++i)
        image.multisounds[i]->params[0] = static_cast<std::uint8_t>(i); // as a send numbers them
    return image;
}

TEST(BuiltInEmulator, RemembersBetweenRunsAndForgetsWhenItsFileIsDeleted)
{
    TempFolder dir;
    const std::string path = (dir / "data" / "Tabrel" / "emulator.dssdsk").string();
    const SystemImage demo = Dss1Emulator().system();

    expectSameImage(receiveFromBuiltIn(path), demo); // the first run: the demo, and its file made
    ASSERT_TRUE(fs::exists(path));
#ifndef _WIN32
    EXPECT_EQ(fs::status(dir / "data" / "Tabrel").permissions(), fs::perms::owner_all);
#endif

    const SystemImage sent = mine();
    sendToBuiltIn(path, sent);
    expectSameImage(receiveFromBuiltIn(path), sent); // the next run has it
    Disk disk;
    disk.load(path);
    ASSERT_EQ(disk.systems.size(), 1u);
    expectSameImage(disk.systemImageAt(0), sent);

    fs::remove(path);
    expectSameImage(receiveFromBuiltIn(path), demo);
}

#ifndef _WIN32
// Writes past a few hundred bytes fail while it stands, as on a full disk; root is not exempt.
class SmallFileSizeLimit {
public:
    SmallFileSizeLimit()
    {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved_;
        small.rlim_cur = 1000;
        ::setrlimit(RLIMIT_FSIZE, &small);
    }
    ~SmallFileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }

private:
    rlimit saved_{};
    void (*previous_)(int) = nullptr;
};

// A send whose memory cannot be written is told once its ports close, naming the file, which
// keeps the System it held; the next run receives that one, not a System the file never held.
TEST(BuiltInEmulator, ASendItsFileCannotKeepIsToldAndTheFileKeepsTheOldSystem)
{
    TempFolder dir;
    const std::string path = (dir / "data" / "Tabrel" / "emulator.dssdsk").string();
    const SystemImage demo = Dss1Emulator().system();
    expectSameImage(receiveFromBuiltIn(path), demo);
    const Bytes before = bytesOf(path);

    MidiDrivers drivers(builtInEmulatorBackend(path));
    {
        const SmallFileSizeLimit full; // until the ports have closed and the writes have ended
        MidiIoDevice device(drivers);
        device.open("DSS-1 Emulator", "DSS-1 Emulator");
        Dss1Protocol protocol{&device, 0};
        EXPECT_TRUE(mine().send(protocol, {}));
    }
    EXPECT_EQ(drivers.takeLoss(), "The emulator's memory could not be written. Unable to write the file " + path
                                      + ": File too large");
    EXPECT_EQ(drivers.takeLoss(), std::nullopt); // told once
    EXPECT_EQ(bytesOf(path), before);
    expectSameImage(receiveFromBuiltIn(path), demo);

    // The emulator still holds it: its next use, with room on the disk again, writes it.
    {
        MidiIoDevice device(drivers);
        device.open("DSS-1 Emulator", "DSS-1 Emulator");
        Dss1Protocol protocol{&device, 0};
        SystemImage image;
        EXPECT_TRUE(image.receive(protocol, {}));
        expectSameImage(image, mine());
    }
    EXPECT_EQ(drivers.takeLoss(), std::nullopt);
    expectSameImage(receiveFromBuiltIn(path), mine());
}
#endif

TEST(BuiltInEmulator, MemoryPathFollowsTheDataFolderRules)
{
    const auto in = [](std::map<std::string, std::string> variables) {
        return [variables](const char* name) -> const char* {
            const auto found = variables.find(name);
            return found == variables.end() ? nullptr : found->second.c_str();
        };
    };
#ifdef _WIN32
    EXPECT_EQ(builtInEmulatorMemoryPath(in({{"APPDATA", "C:\\Users\\u\\AppData\\Roaming"}, {"XDG_DATA_HOME", "/data"}})),
              "C:\\Users\\u\\AppData\\Roaming\\Tabrel\\emulator.dssdsk");
#else
    EXPECT_EQ(builtInEmulatorMemoryPath(in({{"XDG_DATA_HOME", "/data"}, {"HOME", "/home/u"}})),
              "/data/Tabrel/emulator.dssdsk");
    EXPECT_EQ(builtInEmulatorMemoryPath(in({{"HOME", "/home/u"}})), "/home/u/.local/share/Tabrel/emulator.dssdsk");
    // An empty XDG_DATA_HOME, and below it a relative one, count as not set, and the path falls
    // back to the one under HOME.
    EXPECT_EQ(builtInEmulatorMemoryPath(in({{"XDG_DATA_HOME", ""}, {"HOME", "/home/u"}})),
              "/home/u/.local/share/Tabrel/emulator.dssdsk");
    EXPECT_EQ(builtInEmulatorMemoryPath(in({{"XDG_DATA_HOME", "relative"}, {"HOME", "/home/u"}})),
              "/home/u/.local/share/Tabrel/emulator.dssdsk");
#endif
    // With no variable to build on the result is an empty path, not one relative to the current
    // folder.
    EXPECT_EQ(builtInEmulatorMemoryPath(in({})), "");
}

TEST(EmulatorMemoryFile, RefusesWhatItCannotTakeAndLeavesItAsItIs)
{
    TempFolder dir;
    // The memory file must hold exactly one System, so Disks with none and with two are both
    // needed here.
    const auto diskWith = [&](const std::string& name, int systems) {
        Disk disk("Several");
        for (int i = 0; i < systems; ++i)
            disk.addSystem(makeImage("S" + std::to_string(i), {makeLoopedMultisound("ONE     ", {10})}));
        disk.save((dir / name).string());
    };
    diskWith("two-systems.dssdsk", 2);
    diskWith("no-system.dssdsk", 0);
    writeFileAtomically((dir / "garbage.dssdsk").string(), Bytes(100, 0x17));
    writeFileAtomically((dir / "floppy.DS1").string(), Bytes(11979, 0));
    fs::create_directories(dir / "folder.dssdsk");

    for (const char* name : {"two-systems.dssdsk", "no-system.dssdsk", "garbage.dssdsk", "floppy.DS1", "folder.dssdsk"}) {
        const std::string path = (dir / name).string();
        // The folder among the cases has no bytes to read, so the comparison of contents is left
        // out for it.
        const Bytes before = fs::is_regular_file(path) ? bytesOf(path) : Bytes{};
        auto emulator = std::make_shared<Dss1Emulator>();
        EmulatorMemoryFile memory(emulator, path);
        try {
            memory.acquire();
            ADD_FAILURE() << name << " was taken";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()).rfind("The emulator's memory file " + path + " ", 0), 0u) << e.what();
        }
        EXPECT_FALSE(memory.taken()) << name;
        if (fs::is_regular_file(path)) {
            EXPECT_EQ(bytesOf(path), before) << name;
        }
        // The emulator must still hold the demo, which shows that a refused file has not been
        // loaded in part.
        expectSameImage(emulator->system(), Dss1Emulator().system());
    }

    // A file that another emulator has taken.
    const std::string shared = (dir / "shared.dssdsk").string();
    EmulatorMemoryFile first(std::make_shared<Dss1Emulator>(), shared);
    first.acquire();
    // Both objects live in the same process, so the file must be refused to a second user even
    // there and not just to another program.
    EmulatorMemoryFile second(std::make_shared<Dss1Emulator>(), shared);
    try {
        second.acquire();
        ADD_FAILURE() << "a file in use was taken twice";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("is in use by another program"), std::string::npos) << e.what();
    }
    EXPECT_EQ(first.release(), std::nullopt);
    // acquire throws while the file is held, so this line fails the test unless release has really
    // given it up.
    second.acquire(); // free again
}

Bytes writeProgram(std::uint8_t number, const std::string& name)
{
    // Both messages are needed: the dump reaches only the output buffer, and the write request
    // stores it under the number. The 80 parameters all carry that number as their value.
    return concat(dss1Message(0, 0x40, concat(Bytes(80, number), Bytes(name.begin(), name.end()))),
                  dss1Message(0, 0x11, {number}));
}

Bytes listOfSixEntries()
{
    Bytes data{6};
    for (int k = 0; k < 6; ++k)
        data = concat(concat(data, Bytes{'E', 'N', 'T', 'R', 'Y', static_cast<std::uint8_t>('0' + k), ' ', ' '}), split(10));
    return dss1Message(0, 0x45, withChecksum(data));
}

// Every change is written, but a memory halfway through a change (a list naming multisounds
// that have not come yet) is not: the file keeps the last whole System.
TEST(EmulatorMemoryFile, WritesEveryChangeButNoHalfwayState)
{
    TempFolder dir;
    const std::string path = (dir / "memory.dssdsk").string();
    auto emulator = std::make_shared<Dss1Emulator>();
    EmulatorMemoryFile memory(emulator, path);
    memory.acquire();
    // The two messages go in with one call, and their answers come back joined in the same order:
    // dump stored, then program written.
    EXPECT_EQ(emulator->receive(writeProgram(3, "KEPT P04")), concat(ack(0, 0x23), ack(0, 0x21)));
    EXPECT_EQ(memory.release(), std::nullopt);
    Disk disk;
    disk.load(path);
    EXPECT_EQ(disk.systemImageAt(0).programs[3].name, "KEPT P04");
    // These bytes are the last complete state, with which the file is compared after the halfway
    // change.
    const Bytes whole = bytesOf(path);

    memory.acquire();
    // The emulator itself accepts the list, but its sixth entry has no block yet. That is not a
    // whole System, so the file has to stay as it was.
    EXPECT_EQ(emulator->receive(listOfSixEntries()), ack(0, 0x23)); // the demo holds five blocks
    EXPECT_EQ(memory.release(), std::nullopt);
    EXPECT_EQ(bytesOf(path), whole);
}

TEST(EmulatorMemoryFile, NeverWritesOverAFileAnotherProgramChanged)
{
    TempFolder dir;
    const std::string path = (dir / "memory.dssdsk").string();
    auto emulator = std::make_shared<Dss1Emulator>();
    // The callback keeps a reference to this vector, so it is declared before memory and outlives
    // it.
    std::vector<std::string> failures;
    EmulatorMemoryFile memory(emulator, path, [&](const std::string& failure) { failures.push_back(failure); });
    memory.acquire();
    Disk theirs("Theirs");
    theirs.save(path); // someone else's file put in its place
    const Bytes theirBytes = bytesOf(path);

    // Both changes come after the file was replaced, so neither may be written. Two of them are
    // needed to show that the callback reports the failure once.
    emulator->receive(writeProgram(1, "LOST?   "));
    emulator->receive(writeProgram(2, "LOST?   "));
    // The failure is also returned here, so a caller without a callback still learns of it.
    const auto failure = memory.release();
    ASSERT_TRUE(failure.has_value());
    EXPECT_NE(failure->find("was changed by another program"), std::string::npos) << *failure;
    EXPECT_EQ(failures.size(), 1u); // said once, not once per change
    EXPECT_EQ(bytesOf(path), theirBytes);
}

} // namespace
