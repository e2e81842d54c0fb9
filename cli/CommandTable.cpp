// SPDX-License-Identifier: GPL-3.0-or-later
// The table of tabrel-cli's commands: their arguments and options, each with what it means. The
// parser, the usage, every --help and the shell completion read it. A command is one entry here
// and one function, declared in Commands.h, that receives the parsed CommandLine.
#include "CommandTable.h"

#include "Commands.h"

namespace {

// Arguments and options that many commands share.
const CommandArgument kDisk{"DISK", "The Disk file (.dssdsk), or a DSS-1 floppy system file (.DS1) with its .DMS files "
                                    "beside it, told apart by content as the app's Open does."};
// For the commands that edit what is already on a Disk: copying or removing a multisound, copying
// a program, assigning. These texts only describe; the parser checks how many arguments there are,
// not what they hold, so the refusals named here are up to the commands.
const CommandArgument kDiskToChange{"DISK", "The Disk file to change, loaded and saved safely and locked from load to "
                                            "save; a floppy system file is refused, as it is only read."};
// For receive, add and the three imports, which can start from a Disk that does not exist yet.
// Choosing between this and the entry above changes the help text alone, so it has to match how
// the command opens its file.
const CommandArgument kDiskToAddTo{"DISK", "The Disk file to add to, made as the app's New makes one when it does not "
                                           "exist yet; locked from load to save."};
// Describes the rules of resolveSystemIndex, where a System must exist under either form. Change
// the wording together with that function.
const CommandArgument kSystem{"SYSTEM", "A System's name (the first System of that name), or #N for the N-th System "
                                        "of the Disk, counted from 1."};
// Describes the rules of existingSystemIndex, for the imports: an unknown name comes back as none
// and leads to a new System, whereas a number beyond the last System is an error.
const CommandArgument kSystemToAddTo{"SYSTEM", "A System's name, made when the Disk has none of that name, or #N for "
                                               "the N-th System of the Disk, counted from 1."};
// Shared by convert, render and the three exports of a single System. export-all writes many
// archives and so describes a folder of its own instead.
const CommandArgument kOut{"OUT", "The file to write, exactly at that path (no extension is added); an existing file "
                                  "is replaced only once the new one is complete."};
// FROM and TO stand side by side in copy-multisound, but copy-program puts P and Q between and
// after them. A command gets its arguments by position, so moving one within an entry also shifts
// the index at which its run function finds it.
const CommandArgument kFrom{"FROM", "The System to copy from: its name, or #N for the N-th System."};
const CommandArgument kTo{"TO", "The System to copy into: its name, or #N for the N-th System."};
// Only the help text is shared, because the entries call the argument by different names:
// MULTISOUND in render and assign, NAME in copy-multisound and remove-multisound.
const char* const kMultisoundName = "A multisound's 8-character name; trailing spaces may be left out when the name is "
                                    "unambiguous.";

// The default is described here but not applied: when the option is left out the parser adds
// nothing, and value("--in") returns none for the command to resolve. The same holds for the other
// defaults in this table.
const CommandOption kIn{"--in", "NAME", "The MIDI input device, by a name that devices lists; \"DSS-1 Emulator\" is "
                                        "the built-in virtual instrument, and a name beginning with \"/\" is opened as "
                                        "a raw MIDI byte stream at that path. Default: the app's setting "
                                        "\"midiindevice\"."};
const CommandOption kOutDevice{"--out", "NAME", "The MIDI output device, named as --in is. Default: the app's "
                                                "setting \"midioutdevice\"."};
// Left out of identify, which asks on every channel at once. emulate has an entry of its own,
// since there the option sets the channel it answers on and the default is 1. The parser does not
// check the range, so "99" gets past it.
const CommandOption kChannel{"--channel", "N", "The DSS-1's MIDI channel, 1 to 16. Default: the app's setting "
                                               "\"midichannel\" (1 when it has none)."};
// The two trailing values are repeats and once: a second --json is a usage error, where other
// options let the last one count.
const CommandOption kJson{"--json", "", "Print one JSON object instead of text.", false, true};
// Must list the same words as parseImportRate accepts. Nothing ties the two together, and the
// parser takes any text as the value, so a new rate has to be added in both places and in the help
// below.
const char* const kRates = "auto|48000|32000|24000|16000";
const char* const kRateHelp = "The new multisound's sampling rate. auto (the default) chooses the lowest rate that "
                              "keeps the sounds' bandwidth, else the highest at which the multisound fits; a number "
                              "takes that rate, and fails when the multisound does not fit at it.";
// Used by the three imports. Its name and value fill 37 columns with the leading spaces, more than
// the help's column 24, so the description starts on the next line. render has a --rate of its own
// with another meaning; an option's name need only be unique within its command.
const CommandOption kImportRate{"--rate", kRates, kRateHelp};

// Values are given in the order of CommandSpec's fields, so an entry that sets a late field must
// fill those before it: emulate passes nullopt and nullptr to reach moreHelp. Adjacent literals
// join with nothing between them, so each piece needs its own space at the break. The first
// sentence of a summary also serves alone in the program's help. import-sf2 lowers its minimum to
// 1 for --list, yet the parser does not link the two: one or two arguments without --list also get
// through, and the command has to tell the cases apart.
const std::vector<CommandSpec> kCommands = {
    {"info", runInfo, "Print the Disk's name, its Systems (programs with their names and multisound numbers, the "
                      "multisound list with lengths) and its multisound pool (per multisound its length in words, "
                      "loop switch and sounds).",
     {{"FILE", kDisk.help}},
     {kJson}},
    {"convert", runConvert, "Write IN as the Disk file OUT, for instance to rescue a floppy set. OUT may not be one "
                            "of IN's own files.",
     {{"IN", kDisk.help}, kOut}},
    {"export-wav", runExportWav, "Write the sounds of a System as WAV files, with their loop points in LoopInfo.txt, "
                                 "into the ZIP archive OUT (the archive of the app's Export > Wave).",
     {kDisk, kSystem, kOut}},
    {"export-sf2", runExportSf2, "Write each multisound of a System as a SoundFont 2 file into the ZIP archive OUT "
                                 "(the archive of the app's Export > Soundfont).",
     {kDisk, kSystem, kOut}},
    {"export-sfz", runExportSfz, "Write each multisound of a System as an SFZ file with its sounds' WAV files into "
                                 "the ZIP archive OUT (the archive of the app's Export > SFZ).",
     {kDisk, kSystem, kOut}},
    {"devices", runDevices, "Print \"Inputs:\" and \"Outputs:\", each followed by one MIDI device name a line, in "
                            "device order, \"DSS-1 Emulator\" last. Listing opens no device.",
     {},
     {}},
    {"receive", runReceive, "Receive the System the DSS-1 holds, add it to DISK and save DISK.",
     {kDiskToAddTo},
     {kIn, kOutDevice, kChannel,
      {"--name", "SYSTEM_NAME", "The received System's name. Default: \"New System N\" with the first number N "
                                "from 1 that no System of the Disk bears."}}},
    {"send", runSend, "Send a System of DISK to the DSS-1, replacing what it holds. On a terminal it asks first, "
                      "unless --yes is given; without a terminal it needs --yes.",
     {kDisk, kSystem},
     {kIn, kOutDevice, kChannel,
      {"--yes", "", "Send without asking."},
      {"--verify", "", "Once sent, read the System back and compare it byte for byte; a difference fails with "
                       "\"Verify failed: \" and what differs."},
      {"--backup", "", "First receive what the DSS-1 holds into DISK as a System named \"Backup YYYY-MM-DD HH:MM\" "
                       "and save DISK; when that fails, nothing is sent."},
      {"--programs-only", "", "Read the DSS-1's multisound list and, when it is the System's, write the 32 programs "
                              "alone; when it differs, nothing is written."}}},
    {"identify", runIdentify, "Ask the DSS-1 who it is, on every channel at once, and print its MIDI channel, its 32 "
                              "program names and its multisound list. Nothing is written to the instrument.",
     {},
     {kIn, kOutDevice, {"--json", "", "Print one JSON object instead of text."}}},
    {"plan", runPlan, "Print, per multisound of the System's list, its length in words and its share of the "
                      "DSS-1's 262144 words of sample memory, then the total and the words free.",
     {kDisk, kSystem},
     {kJson}},
    {"render", runRender, "Write OUT as a 16-bit mono WAV file of KEY held for S seconds and let go (faded out over "
                          "20 ms), played as the DSS-1 plays the multisound.",
     {kDisk, kSystem, {"MULTISOUND", kMultisoundName},
      {"KEY", "The key played: a MIDI note number 0-127 or a note name such as C4, F#2 or Bb3 (C4 = 60)."}, kOut},
     {{"--seconds", "S", "How long the key is held, 0 to 60 seconds. Default: 2."},
      {"--rate", "HZ", "The WAV file's sample rate, a whole number of Hz from 8000 to 192000. Default: 44100."}}},
    {"import-wav", runImportWav, "Build the multisound NAME from audio files, one sound each, ordered by root key, "
                                 "and add it to SYSTEM. When it does not fit, the command fails and prints the words "
                                 "needed at each rate and the words free.",
     {kDiskToAddTo, kSystemToAddTo, {"NAME", "The new multisound's name, up to 8 characters."},
      {"FILE", "An audio file (WAV, AIFF or FLAC) holding one sound; its loop is kept.", true}},
     {kImportRate,
      {"--root", "KEY", "The root key of every file (0-127 or a note name such as C4, F#2 or Bb3; C4 = 60), "
                        "overriding the key that the file's instrument data or its name gives; a warning says when "
                        "they disagree. Without it a file that names no key is refused."},
      {"--gain", "DB", "The gain in dB, from -60 to 60 (such as -3 or +1.5), and a warning about the words that clip. "
                       "Default: a multisound that would clip is lowered just so far that no word clips."},
      {"--no-loop", "", "The sounds do not loop, whatever the files say."}}},
    {"import-sf2", runImportSf2, "Build a multisound from one preset of a SoundFont 2 file and add it to SYSTEM, as "
                                 "import-wav does: the preset's zones become the sounds (at most 16), with their key "
                                 "ranges, root keys, tuning and loops. With --list, print the presets instead.",
     {kDiskToAddTo, kSystemToAddTo, {"FILE", "The SoundFont 2 file (.sf2)."}},
     {{"--preset", "N|NAME", "The preset, by number (the lowest bank's when several banks have it) or by name. "
                             "Default: the first preset of the lowest bank."},
      {"--name", "NAME", "The new multisound's name, up to 8 characters. Default: the preset's name made an "
                         "8-character DSS-1 name."},
      kImportRate,
      {"--list", "", "Print the SoundFont's presets (number, bank and name) and change nothing; FILE alone is "
                     "enough.",
       false, false, true}},
     1,
     "import-sf2 FILE --list"},
    {"import-sfz", runImportSfz, "Build a multisound from an SFZ file's regions and add it to SYSTEM, as import-wav "
                                 "does: the regions become the sounds (at most 16), with their keys, root keys, "
                                 "tuning and loops.",
     {kDiskToAddTo, kSystemToAddTo, {"FILE", "The SFZ file; the samples it names are read relative to it."}},
     {{"--name", "NAME", "The new multisound's name, up to 8 characters. Default: the SFZ file's name made an "
                         "8-character DSS-1 name."},
      kImportRate}},
    {"copy-multisound", runCopyMultisound, "Add the multisound NAME of System FROM to the multisound list of System "
                                           "TO; the Disk's pool keeps one copy.",
     {kDiskToChange, kFrom, kTo, {"NAME", kMultisoundName}}},
    {"remove-multisound", runRemoveMultisound, "Take the multisound NAME out of the System's list; refused, naming the "
                                               "programs, while a program plays it.",
     {kDiskToChange, kSystem, {"NAME", kMultisoundName}}},
    {"copy-program", runCopyProgram, "Copy program P of System FROM (its name and parameters) over program Q of "
                                     "System TO; the multisounds it plays come along into TO's list when missing.",
     {kDiskToChange, kFrom, {"P", "The program to copy, 1 to 32."}, kTo, {"Q", "The program to replace, 1 to 32."}}},
    {"assign", runAssign, "Let program P play MULTISOUND, one of the System's multisounds.",
     {kDiskToChange, kSystem, {"P", "The program, 1 to 32."}, {"MULTISOUND", kMultisoundName}},
     {{"--osc", "1|2|both", "The oscillator that plays the multisound. Default: both."}}},
    {"add", runAdd, "Add every System of each SOURCE to DISK, which is saved once at the end. A multisound identical "
                    "(name and data) to one in DISK's pool is shared; a different one whose name is taken is kept "
                    "under a new name (STRINGS1 becomes STRING~2), with a warning line naming the file and both "
                    "names. A source that cannot be read is a warning, the others are still added, and the exit "
                    "status is then 1.",
     {kDiskToAddTo,
      {"SOURCE", "A Disk file, a DSS-1 floppy system file, or a folder searched recursively for both (.dssdsk and .DS1 "
                 "files, in any letter case, in name order); DISK itself is passed over.",
       true}}},
    {"find", runFind, "Print, for every Disk file and floppy set under PATH, each System, program and multisound whose "
                      "name contains TEXT: one line \"FILE: System \"NAME\": program|multisound \"NAME\"\". Only names "
                      "and structure are read, no sample data. Exit status 0 when something matched, 1 when nothing "
                      "did, as grep's.",
     {{"TEXT", "What the names must contain, letter case aside (ASCII)."},
      {"PATH", "A file, read whatever its name, or a folder searched recursively for .dssdsk and .DS1 files.", true}},
     {kJson}},
    {"export-all", runExportAll, "Write every System of DISK as a ZIP archive of its own into OUTDIR (made when "
                                 "missing), named by the System's safe file name (made unique); an archive there "
                                 "under that name is replaced once its successor is complete.",
     {kDisk, {"OUTDIR", "The folder to write the archives into."}},
     {{"--format", "wav|sf2|sfz", "The archives' kind: WAV files (the default), SoundFont 2 files or SFZ files, as "
                                  "Export > Wave, Soundfont and SFZ write them."}}},
    {"emulate", runEmulate, "Serve the virtual DSS-1 on a new pseudo-terminal, whose path is the first line on "
                            "standard output, until SIGINT or SIGTERM.",
     {},
     {{"--state", "FILE", "Keep the emulator's memory in the Disk file FILE: made from the demo System when missing, "
                          "written after every change."},
      {"--channel", "N", "The MIDI channel it answers on, 1 to 16. Default: 1."},
      {"--baud", "31250|0", "31250 paces its bytes at MIDI's speed; 0, the default, sends them at once."},
      {"--fault", "NAME", "Show the fault NAME (listed below); may be given more than once.", true}},
     std::nullopt,
     nullptr,
     emulateFaultHelp},
};

} // namespace

// The table is filled while the program starts, so a static initializer in another source file
// cannot count on finding it ready. After that it does not change, and pointers to its entries
// stay valid until the program ends; CommandLine keeps such a pointer.
const std::vector<CommandSpec>& commandTable()
{
    return kCommands;
}

// Returns a pointer into the table, which the caller does not own, or null when no command has
// exactly this name; "Info" does not find info.
const CommandSpec* findCommand(const std::string& name)
{
    // One side is a std::string, so this compares the text and not two addresses. With two entries
    // of one name the first would be found.
    for (const auto& command : kCommands)
        if (name == command.name)
            return &command;
    return nullptr;
}

// Gives each command a line in table order, with an alternative form on a line of its own rather
// than after " | " as in usageLine.
std::string programUsage()
{
    std::string text;
    for (const auto& command : kCommands) {
        // A copy, since the table is const and usageLine would append the alternative if it were
        // still set. For import-sf2 the first line thus ends after its options.
        CommandSpec main = command;
        main.alternative = nullptr;
        // An empty text marks the first command, which gets "usage: "; later lines get seven
        // spaces, the same width, so that every "tabrel-cli" begins in one column.
        text += (text.empty() ? "usage: " : "       ") + usageLine(main) + "\n";
        // The alternative already holds the command's name, so only the program's name goes before
        // it: "tabrel-cli import-sf2 FILE --list".
        if (command.alternative)
            text += std::string("       tabrel-cli ") + command.alternative + "\n";
    }
    // These forms belong to the program and not to a command, so they have no entry in the table
    // and are written out here.
    return text + "       tabrel-cli --help | --version | COMMAND --help\n";
}

// Lists each command with the first sentence of its summary and ends with the usage lines. A new
// entry in the table shows up in both parts without a change here.
std::string programHelp()
{
    std::string text = "Tabrel: librarian for the Korg DSS-1 sampler.\n\n";
    for (const auto& command : kCommands) {
        const std::string summary = command.summary;
        // A sentence ends at a full stop followed by a space, so the dot in "LoopInfo.txt" does
        // not cut export-wav's summary short. An abbreviation such as "e.g. " in a first sentence
        // would, so keep those out of the opening of a summary.
        const std::size_t firstSentence = summary.find(". ");
        // The + 1 keeps the full stop; a summary of one sentence has no ". " and is taken whole.
        // Column 21 leaves room for names of up to 18 characters: remove-multisound has 17, which
        // makes 19 with the two leading spaces and leaves two before the help. A longer name would
        // push its help to the next line.
        text += helpEntry(command.name, firstSentence == std::string::npos ? summary : summary.substr(0, firstSentence + 1), 21);
    }
    // programUsage ends with a line end of its own, so none is added after it.
    return text + "\n`tabrel-cli COMMAND --help` describes a command's arguments and options.\n\n" + programUsage();
}
