// SPDX-License-Identifier: GPL-3.0-or-later
#include "CliSupport.h"

#include "Commands.h"
#include "Console.h"
#include "TabrelVersion.h"

#include <cstring>
#include <iostream>
#include <map>
#include <set>

namespace {

const char* const kUsage =
    "usage: tabrel-cli info FILE [--json]\n"
    "       tabrel-cli convert IN OUT\n"
    "       tabrel-cli export-wav DISK SYSTEM OUT\n"
    "       tabrel-cli export-sf2 DISK SYSTEM OUT\n"
    "       tabrel-cli export-sfz DISK SYSTEM OUT\n"
    "       tabrel-cli devices\n"
    "       tabrel-cli receive DISK [--in NAME] [--out NAME] [--channel N] [--name SYSTEM_NAME]\n"
    "       tabrel-cli send DISK SYSTEM [--in NAME] [--out NAME] [--channel N] [--yes] [--verify] [--backup] [--programs-only]\n"
    "       tabrel-cli identify [--in NAME] [--out NAME] [--json]\n"
    "       tabrel-cli plan DISK SYSTEM [--json]\n"
    "       tabrel-cli render DISK SYSTEM MULTISOUND KEY OUT [--seconds S] [--rate HZ]\n"
    "       tabrel-cli import-wav DISK SYSTEM NAME FILE... [--rate auto|48000|32000|24000|16000] [--root KEY] [--gain DB] [--no-loop]\n"
    "       tabrel-cli import-sf2 DISK SYSTEM FILE [--preset N|NAME] [--name NAME] [--rate auto|48000|32000|24000|16000]\n"
    "       tabrel-cli import-sf2 FILE --list\n"
    "       tabrel-cli import-sfz DISK SYSTEM FILE [--name NAME] [--rate auto|48000|32000|24000|16000]\n"
    "       tabrel-cli copy-multisound DISK FROM TO NAME\n"
    "       tabrel-cli remove-multisound DISK SYSTEM NAME\n"
    "       tabrel-cli copy-program DISK FROM P TO Q\n"
    "       tabrel-cli assign DISK SYSTEM P MULTISOUND [--osc 1|2|both]\n"
    "       tabrel-cli add DISK SOURCE...\n"
    "       tabrel-cli find TEXT PATH... [--json]\n"
    "       tabrel-cli export-all DISK OUTDIR [--format wav|sf2|sfz]\n"
    "       tabrel-cli emulate [--state FILE] [--channel N] [--baud 31250|0] [--fault NAME]...\n"
    "       tabrel-cli --help | --version | COMMAND --help\n";

const char* const kHelp =
    "Tabrel: librarian for the Korg DSS-1 sampler.\n"
    "\n"
    "  info FILE [--json]        print the Disk's Systems, programs and multisound pool\n"
    "  convert IN OUT            write IN (a Disk file or a DSS-1 floppy .DS1 file) as the Disk file OUT\n"
    "  export-wav DISK SYSTEM OUT  export a System's sounds as WAV files in the ZIP archive OUT\n"
    "  export-sf2 DISK SYSTEM OUT  export a System's multisounds as SoundFont 2 files in the ZIP archive OUT\n"
    "  export-sfz DISK SYSTEM OUT  export a System's multisounds as SFZ files with their WAV files in the\n"
    "                            ZIP archive OUT\n"
    "  devices                   list the MIDI inputs and outputs\n"
    "  receive DISK [...]        receive the System in the DSS-1 and add it to DISK\n"
    "  send DISK SYSTEM [...]    send a System of DISK to the DSS-1; --verify reads it back and compares,\n"
    "                            --backup first receives what the DSS-1 holds into DISK as \"Backup DATE TIME\",\n"
    "                            --programs-only writes the 32 programs alone when the DSS-1 holds the\n"
    "                            System's multisound list\n"
    "  identify [--json]         the DSS-1's MIDI channel, program names and multisound list\n"
    "  plan DISK SYSTEM [--json] print how much of the DSS-1's sample memory the System fills\n"
    "  render DISK SYSTEM MULTISOUND KEY OUT [--seconds S] [--rate HZ]\n"
    "                            write KEY of MULTISOUND, held S seconds (2) and let go, as a WAV file\n"
    "                            at HZ (44100); KEY is 0-127 or a note name such as C4, F#2, Bb3\n"
    "  import-wav DISK SYSTEM NAME FILE...  build the multisound NAME from audio files (WAV, AIFF, FLAC)\n"
    "                            and add it to SYSTEM (made when missing)\n"
    "  import-sf2 DISK SYSTEM FILE [--preset N|NAME] [--name NAME] [--rate ...]\n"
    "                            build a multisound from a SoundFont preset (the first without --preset)\n"
    "                            and add it to SYSTEM; import-sf2 FILE --list prints the presets\n"
    "  import-sfz DISK SYSTEM FILE [--name NAME] [--rate ...]\n"
    "                            build a multisound from an SFZ file's regions and add it to SYSTEM\n"
    "  copy-multisound DISK FROM TO NAME  add a multisound of FROM to TO's multisound list\n"
    "  remove-multisound DISK SYSTEM NAME  take a multisound out of a System's list\n"
    "  copy-program DISK FROM P TO Q  copy program P of FROM to program Q of TO\n"
    "  assign DISK SYSTEM P MULTISOUND [--osc 1|2|both]  choose the multisound a program plays\n"
    "  add DISK SOURCE...        add every System of each SOURCE (a Disk file, a floppy .DS1 file, or a\n"
    "                            folder searched for both) to DISK (made when missing); a multisound\n"
    "                            whose name DISK holds for a different one is kept under a new name\n"
    "  find TEXT PATH... [--json]  list the Systems, programs and multisounds whose names contain\n"
    "                            TEXT (letter case aside) in the Disk files and floppy sets of PATH\n"
    "                            (folders searched for .dssdsk and .DS1 files); exit 1 when none\n"
    "  export-all DISK OUTDIR [--format wav|sf2|sfz]  export every System of DISK as a ZIP archive\n"
    "                            of its own in OUTDIR (wav by default)\n"
    "  emulate [...]             serve the virtual DSS-1 on a new pseudo-terminal (see emulate --help)\n"
    "\n"
    "SYSTEM is a System's name or #N for the N-th System (from 1). --in, --out and --channel default\n"
    "to the desktop app's MIDI settings; \"DSS-1 Emulator\" is the built-in virtual instrument.\n"
    "P and Q are program numbers 1-32; NAME and MULTISOUND a multisound's name (trailing spaces\n"
    "may be left out).\n"
    "\n";

} // namespace

int usageError(const std::string& usageLine)
{
    std::cerr << "usage: " << usageLine << '\n';
    return 2;
}

int main(int argc, char** argv)
{
    const ConsoleSession console(argc, argv);
    const std::vector<std::string>& arguments = console.arguments();
    if (arguments.empty()) {
        std::cerr << kUsage;
        return 2;
    }
    const std::string& command = arguments[0];
    if (command == "--help" || command == "-h") {
        std::cout << kHelp << kUsage;
        return 0;
    }
    if (command == "--version") {
        std::cout << "tabrel-cli " << TABREL_VERSION << '\n';
        return 0;
    }

    struct Command {
        int (*run)(const CommandArgs&);
        const char* usage;
        // The options whose value is the next argument: a "--help" there is that value.
        std::set<std::string> valued = {};
    };
    const std::map<std::string, Command> commands = {
        {"info", {runInfo, "tabrel-cli info FILE [--json]"}},
        {"convert", {runConvert, "tabrel-cli convert IN OUT"}},
        {"export-wav", {runExportWav, "tabrel-cli export-wav DISK SYSTEM OUT"}},
        {"export-sf2", {runExportSf2, "tabrel-cli export-sf2 DISK SYSTEM OUT"}},
        {"devices", {runDevices, "tabrel-cli devices"}},
        {"receive", {runReceive, "tabrel-cli receive DISK [--in NAME] [--out NAME] [--channel N] [--name SYSTEM_NAME]",
                      {"--in", "--out", "--channel", "--name"}}},
        {"send", {runSend, "tabrel-cli send DISK SYSTEM [--in NAME] [--out NAME] [--channel N] [--yes] [--verify] "
                           "[--backup] [--programs-only]",
                   {"--in", "--out", "--channel"}}},
        {"identify", {runIdentify, "tabrel-cli identify [--in NAME] [--out NAME] [--json]", {"--in", "--out"}}},
        {"plan", {runPlan, "tabrel-cli plan DISK SYSTEM [--json]"}},
        {"render", {runRender, "tabrel-cli render DISK SYSTEM MULTISOUND KEY OUT [--seconds S] [--rate HZ]",
                     {"--seconds", "--rate"}}},
        {"import-wav", {runImportWav, "tabrel-cli import-wav DISK SYSTEM NAME FILE... [--rate auto|48000|32000|24000|16000] [--root KEY] [--gain DB] [--no-loop]",
                         {"--rate", "--root", "--gain"}}},
        {"import-sf2", {runImportSf2, "tabrel-cli import-sf2 DISK SYSTEM FILE [--preset N|NAME] [--name NAME] [--rate auto|48000|32000|24000|16000] | import-sf2 FILE --list",
                         {"--preset", "--name", "--rate"}}},
        {"import-sfz", {runImportSfz, "tabrel-cli import-sfz DISK SYSTEM FILE [--name NAME] [--rate auto|48000|32000|24000|16000]",
                         {"--name", "--rate"}}},
        {"export-sfz", {runExportSfz, "tabrel-cli export-sfz DISK SYSTEM OUT"}},
        {"copy-multisound", {runCopyMultisound, "tabrel-cli copy-multisound DISK FROM TO NAME"}},
        {"remove-multisound", {runRemoveMultisound, "tabrel-cli remove-multisound DISK SYSTEM NAME"}},
        {"copy-program", {runCopyProgram, "tabrel-cli copy-program DISK FROM P TO Q"}},
        {"assign", {runAssign, "tabrel-cli assign DISK SYSTEM P MULTISOUND [--osc 1|2|both]", {"--osc"}}},
        {"add", {runAdd, "tabrel-cli add DISK SOURCE..."}},
        {"find", {runFind, "tabrel-cli find TEXT PATH... [--json]"}},
        {"export-all", {runExportAll, "tabrel-cli export-all DISK OUTDIR [--format wav|sf2|sfz]", {"--format"}}},
        {"emulate", {runEmulate, emulateUsage(), {"--state", "--channel", "--baud", "--fault"}}},
    };
    const auto found = commands.find(command);
    if (found == commands.end()) {
        std::cerr << "tabrel-cli: unknown command '" << terminalSafe(command) << "'\n" << kUsage;
        return 2;
    }
    const CommandArgs args(arguments.begin() + 1, arguments.end());
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (found->second.valued.count(args[i]) != 0) {
            ++i; // the option's value, whatever it says
            continue;
        }
        if (args[i] == "--help" || args[i] == "-h") {
            std::cout << "usage: " << found->second.usage << '\n';
            return 0;
        }
    }
    try {
        return found->second.run(args);
    } catch (const std::exception& e) {
        // Messages carry names from the instrument and from files: no control sequences reach the terminal.
        std::cerr << terminalMessage(e.what()) << '\n';
        return 1;
    }
}
