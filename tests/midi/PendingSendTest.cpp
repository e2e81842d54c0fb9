// SPDX-License-Identifier: GPL-3.0-or-later
// A System of a Disk whose samples are still in its file is sent with exactly the samples a full
// load reads, read once for every copy of it.
#include "EmulatorFixture.h"

#include "DiskSession.h"
#include "SyntheticSystem.h"

#include <filesystem>
#include <random>

namespace fs = std::filesystem;

TEST_F(EmulatorFixture, ASystemWhoseSamplesAreInTheFileIsSentWithThoseOfAFullLoadReadOnce)
{
    if (!DiskSession::kSamplesLeftInFile)
        GTEST_SKIP() << "Open reads the samples at once here";
    const fs::path dir = fs::temp_directory_path() / ("tabrel-pending-send-" + std::to_string(std::random_device()()));
    fs::create_directories(dir);
    const std::string path = (dir / "d.dssdsk").string();
    {
        Disk saved("D");
        saved.addSystem(makeImage("Other", {makeLoopedMultisound("OTHER   ", {900})}));
        saved.addSystem(makeImage("Sent", {makeLoopedMultisound("ALPHA   ", {2500, 1700}), makeLoopedMultisound("BETA    ", {1200})}));
        saved.save(path);
    }
    Disk full;
    full.load(path);
    DiskSession session;
    session.open(path);
    const SystemImage held = session.disk().systemImageAt(1); // a System window's copy, say
    SystemImage sent = session.disk().systemImageAt(1);
    ASSERT_TRUE(held.multisounds[0]->samplesPending());

    ASSERT_TRUE(sent.send(protocol, {}));
    for (const auto& multisound : held.multisounds)
        EXPECT_FALSE(multisound->samplesPending()) << "read for the send, for every copy";
    EXPECT_TRUE(session.disk().findMultisound("OTHER   ")->samplesPending()) << "another System's stay in the file";
    SystemImage back;
    ASSERT_TRUE(back.receive(protocol, {}));
    expectSameImage(back, full.systemImageAt(1));
    fs::remove_all(dir);
}
