// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileFixtures.h"
#include "Utf8Path.h"

#include "BSONDocument.h"
#include "SplitValue.h"

#include <algorithm>
#include <fstream>
#include <random>
#include <stdexcept>

#ifndef _WIN32
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#endif

using namespace MultisoundLayout;

namespace fixtures {

// Builds the test data in layers: makeMultisound makes single multisounds, the fill functions
// combine them into Systems on a Disk, and FloppySystem::bytes and dmsFile lay out the two floppy
// formats byte by byte. writeCollectionTree draws on all of these to write a folder of sources and
// a target Disk. Contents come from fixed arguments and arithmetic patterns, so equal arguments
// give identical bytes; the Systems rely on this when they repeat a multisound to share it, or
// change its lengths and seed to make a clash. TempDir and the small file helpers handle the disk
// side, with paths passed as UTF-8 strings.
Multisound makeMultisound(const std::string& name, const std::vector<int>& soundWords, std::uint8_t seed)
{
    Multisound m;
    m.params.assign(kHeaderSize + kRecordSize * soundWords.size(), 0);
    m.params[0] = seed;
    std::copy(name.begin(), name.end(), m.params.begin() + kNameOffset);
    int total = 0;
    for (std::size_t i = 0; i < soundWords.size(); ++i) {
        std::uint8_t* r = m.params.data() + kHeaderSize + kRecordSize * i;
        r[kTopKey] = static_cast<std::uint8_t>(60 + 12 * i);
        r[kRootKey] = static_cast<std::uint8_t>(60 + i);
        r[kFineTune] = 64;
        r[kLevel] = 64;
        writeSplitValue(r + kSoundWordLength, soundWords[i]);
        // Loop starts count from the beginning of the whole multisound, not of the sound: lengths
        // {10, 20} give starts 0 and 10.
        writeSplitValue(r + kLoopStart, total);
        writeSplitValue(r + kLoopLength, soundWords[i]);
        total += soundWords[i];
    }
    writeSplitValue(m.params.data() + kLengthOffset, total);
    // The count shares its byte with the 0x40 loop switch, so it must stay below 64; two sounds
    // give 0x42.
    m.params[kSoundCountOffset] = static_cast<std::uint8_t>(0x40 | soundWords.size());
    m.mutablePcmData().resize(2 * static_cast<std::size_t>(total));
    // The mask keeps each byte within seven bits, as MIDI data bytes must be. Seed 1 gives 1, 8,
    // 15 and so on.
    for (std::size_t i = 0; i < m.pcmData().size(); ++i)
        m.mutablePcmData()[i] = static_cast<std::uint8_t>((i * 7 + seed) & 0x7F);
    return m;
}

void fillSampleDisk(Disk& disk)
{
    SystemImage first;
    first.name = "Pianos";
    first.programs[0].name = "GRAND   ";
    first.programs[0].params[61] = 0;
    first.multisounds.push_back(std::make_unique<Multisound>(makeMultisound("PIANO   ", {10, 20}, 1)));
    // The length listed must be the sum of the sounds' words, here 10 + 20.
    first.multisoundList.push_back({"PIANO   ", 30});

    SystemImage second;
    second.name = "Strings";
    second.programs[5].name = "ENSEMBLE";
    // Bytes 60 and 61 of a program are positions in its own System's multisoundList, so 1 selects
    // STRINGS1 here.
    second.programs[5].params[60] = 1;
    second.multisounds.push_back(std::make_unique<Multisound>(makeMultisound("PIANO   ", {10, 20}, 1)));
    second.multisounds.push_back(std::make_unique<Multisound>(makeMultisound("STRINGS1", {5}, 2)));
    second.multisoundList.push_back({"PIANO   ", 30});
    second.multisoundList.push_back({"STRINGS1", 5});

    disk.addSystem(first);
    disk.addSystem(second);
}

ByteVector encode(const BSONDocument& document)
{
    ByteVector bytes;
    document.writeTo(bytes);
    return bytes;
}

ByteVector saveToBytes(const Disk& disk)
{
    return encode(disk.toBson());
}

ByteVector FloppySystem::bytes() const
{
    // Four slots of 32 eight-byte names fill 0 to 1023, the directory count is at 1024, and 64
    // entries of 11 bytes run from 1025 to 1728. From 1729 come four slots of 32 program blocks,
    // 80 bytes each; the last 10 bytes stay zero. Slots must therefore be 0 to 3.
    ByteVector data(11979, 0);
    for (const auto& [slot, firstName] : slotNames) {
        std::copy(firstName.begin(), firstName.end(), data.begin() + slot * 256);
        for (int i = 0; i < 32; ++i) {
            std::uint8_t* block = data.data() + 1729 + slot * 2560 + i * 80;
            for (int b = 0; b < 80; ++b)
                block[b] = static_cast<std::uint8_t>((slot * 32 + i + b) & 0x7F);
            // Clears the pattern from the two multisound numbers; otherwise program 0 of slot 0
            // would name entries 60 and 61.
            block[60] = 0;
            block[61] = 0;
        }
        // Looked up only for slots that have a name: numbers given for another slot are never
        // written. A list may hold at most 32 pairs, one for each program.
        const auto found = programMultisounds.find(slot);
        if (found != programMultisounds.end())
            for (std::size_t i = 0; i < found->second.size(); ++i) {
                data[1729 + slot * 2560 + i * 80 + 60] = static_cast<std::uint8_t>(found->second[i].first);
                data[1729 + slot * 2560 + i * 80 + 61] = static_cast<std::uint8_t>(found->second[i].second);
            }
    }
    data[1024] = static_cast<std::uint8_t>(directory.size());
    // More than 64 entries would run over the program blocks written above.
    for (std::size_t e = 0; e < directory.size(); ++e) {
        std::uint8_t* entry = data.data() + 1025 + 11 * e;
        std::copy(directory[e].name.begin(), directory[e].name.end(), entry);
        entry[8] = static_cast<std::uint8_t>(directory[e].length);
        entry[9] = static_cast<std::uint8_t>(directory[e].length >> 8);
        entry[10] = static_cast<std::uint8_t>(directory[e].length >> 16);
    }
    return data;
}

FloppySystem sampleFloppy()
{
    FloppySystem floppy;
    floppy.slotNames = {{0, "PIANO 1 "}, {2, "CHOIR 1 "}};
    // No program names entry 3, UNUSED, so it shows what becomes of a multisound that is only in
    // the directory.
    floppy.programMultisounds = {{0, {{0, 2}, {2, 2}, {9, 0}}}, {2, {{4, 1}, {2, 4}}}};
    floppy.directory = {{"PNO? 1  ", 100}, {"STRINGS1", 500}, {"BASS    ", 999}, {"UNUSED  ", 10}, {"CHOIR   ", 20}};
    return floppy;
}

ByteVector dmsFile(const std::vector<int>& soundWords, int declaredLength)
{
    int total = 0;
    for (int w : soundWords)
        total += w;
    // Only the header takes the declared length; the samples written always number total.
    const int length = declaredLength < 0 ? total : declaredLength;
    // The header is 13 bytes and 16 records of 21 bytes follow, so samples start at 13 + 336 = 349
    // however few sounds there are.
    ByteVector file(349 + 2 * static_cast<std::size_t>(total), 0);
    std::copy_n("IGNORED!", 8, file.begin());
    file[8] = static_cast<std::uint8_t>(length);
    file[9] = static_cast<std::uint8_t>(length >> 8);
    file[10] = static_cast<std::uint8_t>(length >> 16);
    file[11] = static_cast<std::uint8_t>(0x40 | soundWords.size());
    file[12] = 0x55;
    int start = 0;
    for (std::size_t k = 0; k < soundWords.size(); ++k) {
        std::uint8_t* s = file.data() + 13 + 21 * k;
        s[0] = 96;
        s[1] = static_cast<std::uint8_t>(60 + k);
        s[2] = 0;
        s[3] = 64;
        s[4] = 64;
        // In order: word length, play start, a further value left at 0, loop start and loop
        // length. Each is stored in three bytes, lowest first, so 300 becomes 2C 01 00.
        const int numbers[5] = {soundWords[k], start, 0, start, soundWords[k]};
        for (int f = 0; f < 5; ++f) {
            s[5 + 3 * f] = static_cast<std::uint8_t>(numbers[f]);
            s[6 + 3 * f] = static_cast<std::uint8_t>(numbers[f] >> 8);
            s[7 + 3 * f] = static_cast<std::uint8_t>(numbers[f] >> 16);
        }
        s[20] = 1; // 24000 Hz
        start += soundWords[k];
    }
    // Runs after the records, so with more than 16 sounds the samples overwrite the records beyond
    // the sixteenth.
    for (int w = 0; w < total; ++w) {
        // Steps of 16 leave the low four bits clear, and word 1 is 0x8010, stored as 10 80. Only
        // 16 bits are kept, so the values wrap to 0 at word 2048.
        const int v = 0x8000 + 16 * w;
        file[349 + 2 * static_cast<std::size_t>(w)] = static_cast<std::uint8_t>(v);
        file[350 + 2 * static_cast<std::size_t>(w)] = static_cast<std::uint8_t>(v >> 8);
    }
    return file;
}

void fillCollectionTarget(Disk& disk)
{
    SystemImage mine;
    mine.name = "Mine";
    mine.multisounds.push_back(std::make_unique<Multisound>(makeMultisound("PIANO   ", {10, 20}, 1)));
    mine.multisounds.push_back(std::make_unique<Multisound>(makeMultisound("STRINGS1", {7}, 9)));
    mine.multisoundList = {{"PIANO   ", 30}, {"STRINGS1", 7}};
    mine.programs[0].params[61] = 1;
    disk.addSystem(mine);
}

CollectionTree writeCollectionTree(const std::filesystem::path& root)
{
    namespace fs = std::filesystem;
    // Comes first because writeFile creates no folders; this also creates root, where the damaged
    // file and the target go.
    fs::create_directories(root / "1-floppy");
    fs::create_directories(root / "2-disks");
    CollectionTree tree;
    tree.floppy = pathUtf8(root / "1-floppy" / "SET.DS1");
    writeFile(tree.floppy, sampleFloppy().bytes());
    // The file name for the directory's "PNO? 1  ": "?" becomes "!" and the spaces are dropped.
    writeFile(pathUtf8(root / "1-floppy" / "PNO!1.DMS"), dmsFile({100}));
    writeFile(pathUtf8(root / "1-floppy" / "STRINGS1.DMS"), dmsFile({200, 300}));
    writeFile(pathUtf8(root / "1-floppy" / "BASS.DMS"), dmsFile({50}));
    writeFile(pathUtf8(root / "1-floppy" / "CHOIR.DMS"), dmsFile({20}));

    tree.diskA = pathUtf8(root / "2-disks" / "a.dssdsk");
    Disk a("A");
    fillSampleDisk(a);
    a.save(tree.diskA);

    tree.diskB = pathUtf8(root / "2-disks" / "b.DSSDSK");
    Disk b("B");
    SystemImage again;
    again.name = "Again";
    // Same arguments as in fillSampleDisk, so both Disks hold an identical STRINGS1.
    again.multisounds.push_back(std::make_unique<Multisound>(makeMultisound("STRINGS1", {5}, 2)));
    again.multisounds.push_back(std::make_unique<Multisound>(makeMultisound("NEW     ", {8}, 7)));
    again.multisoundList = {{"STRINGS1", 5}, {"NEW     ", 8}};
    again.programs[3].params[60] = 1;
    b.addSystem(again);
    b.save(tree.diskB);
    writeFile(pathUtf8(root / "2-disks" / "notes.txt"), ByteVector{'h', 'i'});

    tree.damaged = pathUtf8(root / "3-damaged.dssdsk");
    ByteVector cut = saveToBytes(b);
    // BSON states a document's total length at its start, so the half that remains contradicts its
    // own header.
    cut.resize(cut.size() / 2);
    writeFile(tree.damaged, cut);

    tree.target = pathUtf8(root / "target.dssdsk");
    Disk target("Collection");
    fillCollectionTarget(target);
    target.save(tree.target);
    return tree;
}

TempDir::TempDir()
{
    std::random_device random;
    for (;;) {
        path_ = std::filesystem::temp_directory_path() / ("tabrel-files-" + std::to_string(random()));
        // Returns false when the directory already exists, and the loop then draws another number;
        // other failures throw.
        if (std::filesystem::create_directory(path_))
            return;
    }
}

std::string TempDir::file(const std::string& name) const
{
    return pathUtf8(path_ / utf8Path(name));
}

TempDir::~TempDir()
{
    std::error_code ignored;
    // The error_code overload reports failure without throwing, which a destructor must not do;
    // what cannot be removed stays behind.
    std::filesystem::remove_all(path_, ignored);
}

void writeFile(const std::string& path, const ByteVector& bytes)
{
    std::ofstream out(utf8Path(path), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed open leaves the stream in a failed state through the write, so this one check
    // covers both.
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

ByteVector readFile(const std::string& path)
{
    std::ifstream in(utf8Path(path), std::ios::binary);
    // A file that cannot be opened reads as empty, so two missing files compare equal.
    return ByteVector(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> filesIn(const std::filesystem::path& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.push_back(pathUtf8(entry.path().filename()));
    // directory_iterator gives no particular order; sorting lets callers compare against a fixed
    // list.
    std::sort(names.begin(), names.end());
    return names;
}

#ifndef _WIN32
int bindUnixSocket(const std::string& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Refuses a path that would fill sun_path completely, so the zeroed address always leaves a
    // terminating zero after it.
    if (path.size() >= sizeof address.sun_path)
        return -1;
    std::copy(path.begin(), path.end(), address.sun_path);
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (sock >= 0 && ::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(sock);
        return -1;
    }
    return sock;
}
#endif

} // namespace fixtures
