// tabrel-cli devices, receive and send against the built-in emulator, run as the user runs them.
#include "Disk.h"
#include "Dss1Emulator.h"
#include "EmulatorFixture.h"
#include "MidiSettings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

struct CliRun {
    int status;
    std::string out;
    std::string err;
};

std::string quoted(const std::string& text)
{
    std::string result = "'";
    for (const char c : text)
        result += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return result + "'";
}

std::string slurp(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

class Cli : public ::testing::Test {
protected:
    Cli()
    {
        dir = fs::temp_directory_path() / ("tabrel-cli-midi-" + std::to_string(::getpid()) + "-"
                                           + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "config" / "Tabrel");
    }
    ~Cli() override { fs::remove_all(dir); }

    void writeSettings(const std::string& values)
    {
        std::ofstream(dir / "config" / "Tabrel" / "Tabrel.config")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n" << values << "</PROPERTIES>\n";
    }

    CliRun run(const std::vector<std::string>& args)
    {
        std::string command = "XDG_CONFIG_HOME=" + quoted((dir / "config").string()) + " " + quoted(TABREL_CLI_PATH);
        for (const auto& arg : args)
            command += " " + quoted(arg);
        command += " >" + quoted((dir / "out").string()) + " 2>" + quoted((dir / "err").string()) + " </dev/null";
        const int status = std::system(command.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(dir / "out"), slurp(dir / "err")};
    }

    fs::path dir;
};

const std::vector<std::string> kEmulator = {"--in", "DSS-1 Emulator", "--out", "DSS-1 Emulator"};

std::vector<std::string> with(std::vector<std::string> args, const std::vector<std::string>& more)
{
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

TEST_F(Cli, DevicesListsTheEmulatorLast)
{
    const CliRun r = run({"devices"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.rfind("Inputs:\n", 0), 0u);
    const auto outputs = r.out.find("Outputs:\n");
    ASSERT_NE(outputs, std::string::npos);
    EXPECT_TRUE(r.out.substr(0, outputs).ends_with("\nDSS-1 Emulator\n"));
    EXPECT_TRUE(r.out.ends_with("\nDSS-1 Emulator\n"));
}

TEST_F(Cli, ReceiveCreatesTheDiskAndNamesSystemsByTheAppsRule)
{
    const std::string disk = (dir / "new.dssdsk").string();
    // The settings name the emulator (one name spelt with entities) and channel 1.
    writeSettings("  <VALUE name=\"midiindevice\" val=\"DSS-1&#32;Emulator\"/>\n"
                  "  <VALUE val=\"DSS&#x2D;1 Emulator\" name=\"midioutdevice\"/>\n"
                  "  <VALUE name=\"midichannel\" val=\"1\"/>\n");
    CliRun r = run({"receive", disk});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    r = run(with({"receive", disk}, kEmulator));
    ASSERT_EQ(r.status, 0) << r.err;
    r = run(with({"receive", disk, "--name", "Mine", "--channel", "1"}, kEmulator));
    ASSERT_EQ(r.status, 0) << r.err;

    Disk loaded;
    loaded.load(disk);
    EXPECT_EQ(loaded.name, "New Disk");
    EXPECT_EQ(loaded.systemNames(), (std::vector<std::string>{"New System 1", "New System 2", "Mine"}));
    Dss1Emulator fresh;
    SystemImage image = loaded.systemImage("New System 2");
    expectSameImage(image, fresh.system());
}

TEST_F(Cli, FailedReceiveLeavesTheDiskAsItWas)
{
    const std::string disk = (dir / "kept.dssdsk").string();
    ASSERT_EQ(run(with({"receive", disk}, kEmulator)).status, 0);
    const std::string before = slurp(disk);

    CliRun r = run({"receive", disk, "--in", "No Such Port", "--out", "DSS-1 Emulator"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Midi Input device not found.\n");
    r = run({"receive", disk}); // no settings file: empty device names
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Midi Input device not found.\n");
    EXPECT_EQ(slurp(disk), before);

    const std::string missing = (dir / "missing.dssdsk").string();
    EXPECT_EQ(run({"receive", missing, "--in", "DSS-1 Emulator", "--out", "Nowhere"}).err, "MIDI Output device not found.\n");
    EXPECT_FALSE(fs::exists(missing));
}

TEST_F(Cli, SendNeedsYesWithoutATerminal)
{
    const std::string disk = (dir / "send.dssdsk").string();
    ASSERT_EQ(run(with({"receive", disk}, kEmulator)).status, 0);

    CliRun r = run(with({"send", disk, "#1"}, kEmulator));
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.rfind("usage: ", 0), 0u);

    r = run(with({"send", disk, "#1", "--yes"}, kEmulator));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");

    r = run(with({"send", disk, "#2", "--yes"}, kEmulator));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "The Disk has no System number 2 (it holds 1).\n");
}

TEST_F(Cli, UsageErrors)
{
    for (const auto& args : std::vector<std::vector<std::string>>{{"receive"},
                                                                  {"receive", "a", "b"},
                                                                  {"receive", "a", "--channel", "0"},
                                                                  {"receive", "a", "--channel", "17"},
                                                                  {"receive", "a", "--in"},
                                                                  {"receive", "a", "--yes"},
                                                                  {"send", "a"},
                                                                  {"send", "a", "b", "--name", "x"},
                                                                  {"devices", "extra"}}) {
        EXPECT_EQ(run(args).status, 2) << args[0] << " " << args.size();
    }
}

TEST(MidiSettingsFile, ValuesAndEntities)
{
    const auto values = parsePropertiesXml(
        "<PROPERTIES><VALUE name=\"midiindevice\" val=\"A &amp; B &lt;1&gt; &quot;x&quot; &apos;y&apos; &#233;\"/>"
        "<VALUE name='midichannel' val='10'/><VALUES name=\"other\" val=\"no\"/></PROPERTIES>");
    EXPECT_EQ(values.at("midiindevice"), "A & B <1> \"x\" 'y' \xC3\xA9");
    EXPECT_EQ(values.at("midichannel"), "10");
    EXPECT_EQ(values.count("other"), 0u);
    EXPECT_EQ(decodeXmlEntities("&unknown; & &#xZZ;"), "&unknown; & &#xZZ;");
}

} // namespace
