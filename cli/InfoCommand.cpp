// SPDX-License-Identifier: GPL-3.0-or-later
// tabrel-cli info FILE [--json]: what the Disk holds, as text or as one JSON object.
#include "CatalogOpen.h"
#include "CliSupport.h"
#include "Commands.h"
#include "SplitValue.h"

#include <iostream>

namespace {

// Shared by the text and the JSON printer, so a change to how names are written here shows in both
// outputs.
std::string quoted(const std::string& text)
{
    return "\"" + escapedName(text) + "\"";
}

// Program bytes 60 and 61; a damaged block that lacks them reads as 0.
int programMultisound(const Program& program, std::size_t which)
{
    // A 0 in the output can therefore mean either a stored 0 or a parameter block that ends before
    // this byte.
    return which < program.params.size() ? program.params[which] : 0;
}

// soundInfo fills this by position, so the order of the fields has to match its return statement.
// The keys are ints although the record holds bytes: a stream would print a byte as a character
// instead of a number.
struct SoundInfo {
    std::string name;
    int topKey, rootKey, sampleRate, words, loopStart, loopLength;
};

// The figures of a sound as the exports see it: lengths kept within the sample data, loop
// start counted from the sound's own first word.
// wordsPresent: the words of sample data the multisound holds in the file (not read).
SoundInfo soundInfo(const Multisound& multisound, std::size_t wordsPresent, int index)
{
    using namespace MultisoundLayout;
    Sound sound;
    sound.record = multisound.soundRecord(static_cast<std::uint8_t>(index), wordsPresent);
    const std::uint8_t* r = sound.record.data();
    return {multisound.soundName(r[kRootKey]), r[kTopKey], r[kRootKey], sound.sampleRate(), readSplitValue(r + kSoundWordLength),
            readSplitValue(r + kLoopStart), readSplitValue(r + kLoopLength)};
}

void printJson(const DiskCatalog& catalog, std::ostream& out)
{
    const Disk& disk = catalog.disk();
    out << "{\"name\":" << quoted(disk.name) << ",\"systems\":[";
    std::size_t s = 0;
    catalog.forEachSystem([&](const System& system) {
        out << (s++ ? "," : "") << "{\"name\":" << quoted(system.name) << ",\"programs\":[";
        for (std::size_t p = 0; p < system.programs.size(); ++p) {
            const Program& program = system.programs[p];
            out << (p ? "," : "") << "{\"name\":" << quoted(program.name) << ",\"multisounds\":["
                << programMultisound(program, Program::kMultisound1) << ","
                << programMultisound(program, Program::kMultisound2) << "]}";
        }
        out << "],\"multisoundList\":[";
        for (std::size_t e = 0; e < system.multisoundList.size(); ++e)
            out << (e ? "," : "") << "{\"name\":" << quoted(system.multisoundList[e].name)
                << ",\"length\":" << system.multisoundList[e].length << "}";
        out << "]}";
    });
    out << "],\"multisounds\":[";
    for (std::size_t m = 0; m < disk.multisounds.size(); ++m) {
        const Multisound& multisound = *disk.multisounds[m];
        out << (m ? "," : "") << "{\"name\":" << quoted(multisound.name()) << ",\"length\":" << multisound.lengthInWords()
            << ",\"loop\":" << (multisound.loopSwitch() ? "true" : "false") << ",\"sounds\":[";
        for (int i = 0; i < multisound.soundCount(); ++i) {
            const SoundInfo sound = soundInfo(multisound, catalog.sampleWords(m), i);
            out << (i ? "," : "") << "{\"name\":" << quoted(sound.name) << ",\"topKey\":" << sound.topKey
                << ",\"rootKey\":" << sound.rootKey << ",\"sampleRate\":" << sound.sampleRate << ",\"words\":" << sound.words
                << ",\"loopStart\":" << sound.loopStart << ",\"loopLength\":" << sound.loopLength << "}";
        }
        out << "]}";
    }
    out << "]}\n";
}

void printText(const DiskCatalog& catalog, std::ostream& out)
{
    const Disk& disk = catalog.disk();
    const std::size_t systems = catalog.systemCount();
    out << "Disk " << quoted(disk.name) << ": " << systems << (systems == 1 ? " System, " : " Systems, ")
        << disk.multisounds.size() << (disk.multisounds.size() == 1 ? " multisound\n" : " multisounds\n");
    std::size_t s = 0;
    catalog.forEachSystem([&](const System& system) {
        out << "\nSystem " << ++s << " " << quoted(system.name) << "\n  Programs (name, multisound numbers):\n";
        for (std::size_t p = 0; p < system.programs.size(); ++p)
            out << "    " << p + 1 << " " << quoted(system.programs[p].name) << " "
                << programMultisound(system.programs[p], Program::kMultisound1) << " "
                << programMultisound(system.programs[p], Program::kMultisound2) << "\n";
        out << "  Multisound list (number, name, length in words):\n";
        for (std::size_t e = 0; e < system.multisoundList.size(); ++e)
            out << "    " << e << " " << quoted(system.multisoundList[e].name) << " " << system.multisoundList[e].length << "\n";
    });
    out << "\nMultisounds:\n";
    for (std::size_t m = 0; m < disk.multisounds.size(); ++m) {
        const auto& multisound = disk.multisounds[m];
        out << "  " << quoted(multisound->name()) << ": " << multisound->lengthInWords() << " words, loop "
            << (multisound->loopSwitch() ? "on" : "off") << ", " << multisound->soundCount()
            << (multisound->soundCount() == 1 ? " sound\n" : " sounds\n");
        for (int i = 0; i < multisound->soundCount(); ++i) {
            const SoundInfo sound = soundInfo(*multisound, catalog.sampleWords(m), i);
            out << "    " << quoted(sound.name) << " top key " << sound.topKey << ", root key " << sound.rootKey << ", "
                << sound.sampleRate << " Hz, " << sound.words << " words, loop start " << sound.loopStart
                << ", loop length " << sound.loopLength << "\n";
        }
    }
}

} // namespace

int runInfo(const CommandArgs& args)
{
    const std::string& file = args.positional()[0];
    const bool json = args.has("--json");
    if (file.empty())
        return args.usageError();

    // The structure and names only: the sample data stays in the file.
    const auto catalog = openCatalog(file, DiskCatalog::Systems::counted);
    printLoadWarnings(catalog->report());
    // The whole file was read and checked before the first line: a failure never leaves half an
    // answer on standard output, and the text streams out instead of being built in memory.
    if (json)
        printJson(*catalog, std::cout);
    else
        printText(*catalog, std::cout);
    std::cout << std::flush;
    return std::cout ? 0 : 1;
}
