#include "Commands.h"
#include "TabrelVersion.h"

#include <cstring>
#include <iostream>
#include <map>

namespace {

const char* const kUsage =
    "usage: tabrel-cli info FILE [--json]\n"
    "       tabrel-cli convert IN OUT\n"
    "       tabrel-cli export-wav DISK SYSTEM OUT\n"
    "       tabrel-cli export-sf2 DISK SYSTEM OUT\n"
    "       tabrel-cli devices\n"
    "       tabrel-cli receive DISK [--in NAME] [--out NAME] [--channel N] [--name SYSTEM_NAME]\n"
    "       tabrel-cli send DISK SYSTEM [--in NAME] [--out NAME] [--channel N] [--yes]\n"
    "       tabrel-cli --help | --version\n";

const char* const kHelp =
    "Tabrel: librarian for the Korg DSS-1 sampler.\n"
    "\n"
    "  info FILE [--json]        print the Disk's Systems, programs and multisound pool\n"
    "  convert IN OUT            write IN (a Disk file or a DSS-1 floppy .DS1 file) as the Disk file OUT\n"
    "  export-wav DISK SYSTEM OUT  export a System's sounds as WAV files in the ZIP archive OUT\n"
    "  export-sf2 DISK SYSTEM OUT  export a System's multisounds as SoundFont 2 files in the ZIP archive OUT\n"
    "  devices                   list the MIDI inputs and outputs\n"
    "  receive DISK [...]        receive the System in the DSS-1 and add it to DISK\n"
    "  send DISK SYSTEM [...]    send a System of DISK to the DSS-1\n"
    "\n"
    "SYSTEM is a System's name or #N for the N-th System (from 1). --in, --out and --channel default\n"
    "to the desktop app's MIDI settings; \"DSS-1 Emulator\" is the built-in virtual instrument.\n"
    "\n";

} // namespace

int usageError(const std::string& usageLine)
{
    std::cerr << "usage: " << usageLine << '\n';
    return 2;
}

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::cerr << kUsage;
        return 2;
    }
    const std::string command = argv[1];
    if (command == "--help" || command == "-h") {
        std::cout << kHelp << kUsage;
        return 0;
    }
    if (command == "--version") {
        std::cout << "tabrel-cli " << TABREL_VERSION << '\n';
        return 0;
    }

    const std::map<std::string, int (*)(const CommandArgs&)> commands = {
        {"info", runInfo},         {"convert", runConvert}, {"export-wav", runExportWav},
        {"export-sf2", runExportSf2}, {"devices", runDevices}, {"receive", runReceive},
        {"send", runSend},
    };
    const auto found = commands.find(command);
    if (found == commands.end()) {
        std::cerr << "tabrel-cli: unknown command '" << command << "'\n" << kUsage;
        return 2;
    }
    const CommandArgs args(argv + 2, argv + argc);
    try {
        return found->second(args);
    } catch (const std::exception& e) {
        std::cerr << e.what() << '\n';
        return 1;
    }
}
