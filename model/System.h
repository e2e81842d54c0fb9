// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Multisound.h"
#include "Program.h"

#include <memory>
#include <string>
#include <vector>

struct MultisoundListEntry {
    std::string name;       // 8 characters, as in the multisound's own block
    std::int32_t length = 0; // in sample words

    bool operator==(const MultisoundListEntry&) const = default;
};

// The DSS-1 sample memory that Tabrel is prepared to fill: 0x40000 twelve-bit words.
constexpr unsigned kMaxSystemWords = 0x40000;

// The instrument's whole memory as the librarian handles it: a name, 32 programs and the list of
// the multisounds they play (entry k describes multisound number k).
class System {
public:
    static constexpr std::size_t kProgramCount = 32;

    std::string name;
    std::vector<Program> programs;
    std::vector<MultisoundListEntry> multisoundList;

    System();

    bool usesMultisound(const std::string& multisoundName) const;
    std::vector<std::string> multisoundNames() const;
    MultisoundListEntry multisoundEntry(std::uint8_t index) const;
    int transferSize() const;

    BSONDocument toBson() const;
    void fromBson(const BSONDocument& document);

    bool receiveListAndPrograms(Dss1Protocol& protocol, ProgressCallback progress);
    bool sendListAndPrograms(Dss1Protocol& protocol, ProgressCallback progress);
    void receiveMultisoundList(Dss1Protocol& protocol);
    void sendMultisoundList(Dss1Protocol& protocol);
    bool receivePrograms(Dss1Protocol& protocol, ProgressCallback progress);
    bool sendPrograms(Dss1Protocol& protocol, ProgressCallback progress);
};

// A System together with its own copies of its multisounds, in list order: what is received,
// sent, added to a Disk and exported.
class SystemImage : public System {
public:
    std::vector<std::unique_ptr<Multisound>> multisounds;

    SystemImage() = default;
    explicit SystemImage(const System& system);
    SystemImage(const SystemImage& other);
    SystemImage& operator=(const SystemImage& other);
    SystemImage(SystemImage&&) noexcept = default;
    SystemImage& operator=(SystemImage&&) noexcept = default;

    // The System part alone (what a Disk stores).
    const System& systemPart() const { return *this; }
    unsigned totalWords() const;

    bool receive(Dss1Protocol& protocol, ProgressCallback progress);
    bool send(Dss1Protocol& protocol, ProgressCallback progress);
};
