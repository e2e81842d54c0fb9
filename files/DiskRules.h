// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The reading rules of the Disk file, written once for two kinds of cursor over a document:
// the codec's reader (BSONDocumentReader, a load: only what a Disk keeps is ever allocated, and
// sample data goes straight into the multisounds) and the document tree (TreeCursor below,
// Disk::fromBson and the other fromBson operations). A cursor offers next(), type(), key(),
// readString(), readInt32(), binarySize(), readBinary(vector&), readDocument(f) and skip().
//
// Look-ups take the first element of a key, as the tree's find does: an element of another type
// than expected counts as absent, and later elements of that key are not consulted. Every
// element is met once; nothing is looked up twice.
//
// Failures of the rules (a damaged multisound, more than a Disk can hold) are kept in a
// RuleFailure instead of thrown at once: the rest of the document is still read (and checked
// by the codec, so a damaged file says "Bad BSON data." whichever cursor reads it), nothing more
// is kept, and the caller throws the failure at the end, after the Disk type was checked.

#include "BSONDocument.h"
#include "BSONElement.h"
#include "Disk.h"

#include <array>
#include <bitset>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace diskRules {

// Bounds on what a Disk file may make a load build, so that a small hostile file cannot make it
// take gigabytes. A System costs some 5 KiB of memory even when its document in the file is empty
// (its 32 default programs); 16384 Systems are the four slots of 4096 floppies, far beyond a
// user's library. A multisound list never holds 256 entries (the DSS-1 holds 16 multisounds; its
// count travels as one byte).
constexpr std::size_t kMaxSystems = 16384;
constexpr std::size_t kMaxListEntries = 255;

struct RuleFailure {
    std::optional<std::string> message;
    bool failed() const { return message.has_value(); }
    void set(std::string text)
    {
        if (!message)
            message = std::move(text);
    }
};

// Where a multisound's sample data lies in the file, when a load left it there.
struct SampleExtent {
    std::uint64_t offset = 0; // the first byte of the "PCMData" binary element's data
    std::uint64_t size = 0;   // its byte count, checked against the file's length
};

// What a Disk file holds, read before it is handed to the Disk.
struct DiskContent {
    std::optional<std::string> type; // the value of the first "Type", when it is a string
    std::optional<std::string> name;
    std::vector<System> systems;
    std::vector<std::unique_ptr<Multisound>> multisounds;
    // Called with each multisound kept, right after it was read; may be empty.
    std::function<void(const Multisound&)> afterMultisound;
    // A load of names and structure: each kept multisound's sample data is passed over (its
    // bounds checked as reading it would) and its place recorded here, in pool order, instead.
    bool skipSamples = false;
    std::vector<SampleExtent> sampleExtents;
    // When set, each System read is handed here, in order, instead of kept in systems: a reader
    // of a Disk of thousands of Systems then holds one at a time.
    std::function<void(System&&)> onSystem;
    std::size_t systemsRead = 0;
    // The Systems alone, from a file whose pool was read before: the pool is passed over (the
    // codec still checks it as any element passed over) and nothing of it is built.
    bool skipPool = false;
};

// The array index a key names: the index in decimal without leading zeros, below limit; -1 else.
inline int indexKey(const std::string& key, int limit)
{
    if (key.empty() || key.size() > 3 || (key.size() > 1 && key[0] == '0'))
        return -1;
    int value = 0;
    for (const char c : key) {
        if (c < '0' || c > '9')
            return -1;
        value = 10 * value + (c - '0');
    }
    return value < limit ? value : -1;
}

// The first element of each key among those a reader asks for.
class FirstOf {
public:
    // True for the first element of the key numbered slot; marks it met.
    bool first(std::size_t slot)
    {
        if (met_[slot])
            return false;
        met_[slot] = true;
        return true;
    }

private:
    std::bitset<8> met_;
};

template <class Cursor> void readProgram(Cursor& c, Program& program)
{
    FirstOf seen;
    while (c.next()) {
        if (c.key() == "Name" && seen.first(0)) {
            if (c.type() == BSONElementString::kType) {
                // A name is always 8 characters; a shorter stored one is filled with spaces, as
                // the instrument pads its names.
                std::string text = c.readString().substr(0, Program::kNameLength);
                text.resize(Program::kNameLength, ' ');
                program.name = text;
            }
        } else if (c.key() == "Params" && seen.first(1)) {
            if (c.type() == BSONElementBinary::kType)
                c.readBinary(program.params);
        }
        c.skip();
    }
}

template <class Cursor> void readPrograms(Cursor& c, System& system)
{
    std::bitset<System::kProgramCount> seen;
    while (c.next()) {
        const int i = indexKey(c.key(), static_cast<int>(System::kProgramCount));
        if (i >= 0 && !seen[static_cast<std::size_t>(i)]) {
            seen[static_cast<std::size_t>(i)] = true;
            // An item that is not an embedded document leaves its program unchanged.
            if (c.type() == BSONElementDocument::kType)
                c.readDocument([&](auto& item) { readProgram(item, system.programs[static_cast<std::size_t>(i)]); });
        }
        c.skip();
    }
}

// Returns the number of elements the list holds.
template <class Cursor> std::size_t readMultisoundList(Cursor& c, System& system, bool keep)
{
    std::array<std::optional<MultisoundListEntry>, 256> entries;
    std::bitset<256> seen;
    std::size_t count = 0;
    while (c.next()) {
        ++count;
        const int i = keep ? indexKey(c.key(), 256) : -1;
        if (i >= 0 && !seen[static_cast<std::size_t>(i)]) {
            seen[static_cast<std::size_t>(i)] = true;
            if (c.type() == BSONElementDocument::kType) {
                c.readDocument([&](auto& item) {
                    FirstOf first;
                    std::optional<std::string> name;
                    std::optional<std::int32_t> length;
                    while (item.next()) {
                        if (item.key() == "Name" && first.first(0)) {
                            if (item.type() == BSONElementString::kType)
                                name = item.readString();
                        } else if (item.key() == "Length" && first.first(1)) {
                            if (item.type() == BSONElementInt32::kType)
                                length = item.readInt32();
                        }
                        item.skip();
                    }
                    // An item lacking either is passed over; the ones after it are still read.
                    if (name && length)
                        entries[static_cast<std::size_t>(i)] = MultisoundListEntry{*name, *length};
                });
            }
        }
        c.skip();
    }
    // Entry k is the item keyed k, for k below the number of items (taken as an 8-bit number).
    if (keep && count <= kMaxListEntries)
        for (std::size_t k = 0; k < count; ++k)
            if (entries[k])
                system.multisoundList.push_back(*entries[k]);
    return count;
}

template <class Cursor> void readSystem(Cursor& c, System& system, RuleFailure& failure)
{
    system.multisoundList.clear();
    FirstOf seen;
    std::size_t listCount = 0;
    while (c.next()) {
        if (c.key() == "Name" && seen.first(0)) {
            if (c.type() == BSONElementString::kType)
                system.name = c.readString();
        } else if (c.key() == "ProgramParams" && seen.first(1)) {
            if (c.type() == BSONElementArray::kType)
                c.readDocument([&](auto& array) { readPrograms(array, system); });
        } else if (c.key() == "MultisoundList" && seen.first(2)) {
            if (c.type() == BSONElementArray::kType)
                c.readDocument([&](auto& array) { listCount = readMultisoundList(array, system, !failure.failed()); });
        }
        c.skip();
    }
    if (listCount > kMaxListEntries)
        failure.set("The multisound list of the System " + system.name + " in the Disk file holds " + std::to_string(listCount)
                    + " entries, more than the " + std::to_string(kMaxListEntries) + " a System can hold.");
}

// The multisound document's checks: the writer always stores a whole block and the sample data;
// a document without them is damaged, and a multisound whose name, length and sounds cannot be
// read would fail later in a send or an export, so it is refused here. Returns the reason, or
// nothing when the multisound is sound.
template <class Cursor>
std::optional<std::string> readMultisound(Cursor& c, Multisound& multisound, SampleExtent* skipInto = nullptr)
{
    FirstOf seen;
    bool hasParams = false, hasSamples = false;
    while (c.next()) {
        if (c.key() == "Params" && seen.first(0)) {
            if (c.type() == BSONElementBinary::kType) {
                c.readBinary(multisound.params);
                hasParams = true;
            }
        } else if (c.key() == "PCMData" && seen.first(1)) {
            if (c.type() == BSONElementBinary::kType) {
                if constexpr (requires { c.binaryDataOffset(); }) {
                    if (skipInto != nullptr) {
                        skipInto->size = c.binarySize();
                        skipInto->offset = c.binaryDataOffset();
                    } else {
                        c.readBinary(multisound.mutablePcmData());
                    }
                } else {
                    c.readBinary(multisound.mutablePcmData());
                }
                hasSamples = true;
            }
        }
        c.skip();
    }
    using namespace MultisoundLayout;
    if (!hasParams || multisound.params.size() < kHeaderSize)
        return "Its parameter block is missing or shorter than 17 bytes.";
    const std::size_t sounds = multisound.params[kSoundCountOffset] & 0x3F;
    if (multisound.params.size() < kHeaderSize + kRecordSize * sounds)
        return "Its parameter block is too short for its " + std::to_string(sounds) + " sounds.";
    if (!hasSamples)
        return "Its sample data is missing.";
    return std::nullopt;
}

template <class Cursor> void readDisk(Cursor& c, DiskContent& content, RuleFailure& failure)
{
    FirstOf seen;
    while (c.next()) {
        if (c.key() == "Type" && seen.first(0)) {
            if (c.type() == BSONElementString::kType)
                content.type = c.readString();
        } else if (c.key() == "Name" && seen.first(1)) {
            if (c.type() == BSONElementString::kType)
                content.name = c.readString();
        } else if (c.key() == "Systems" && seen.first(2)) {
            // Both lists end at the first element that is not an embedded document.
            if (c.type() == BSONElementDocument::kType)
                c.readDocument([&](auto& list) {
                    while (list.next() && list.type() == BSONElementDocument::kType) {
                        if (failure.failed())
                            continue;
                        if (content.systemsRead == kMaxSystems) {
                            failure.set("The Disk file holds more than " + std::to_string(kMaxSystems)
                                        + " Systems, more than a Disk can hold.");
                            continue;
                        }
                        System system;
                        list.readDocument([&](auto& item) { readSystem(item, system, failure); });
                        ++content.systemsRead;
                        if (content.onSystem)
                            content.onSystem(std::move(system));
                        else
                            content.systems.push_back(std::move(system));
                    }
                });
        } else if (c.key() == "Multisounds" && seen.first(3)) {
            if (c.type() == BSONElementDocument::kType && !content.skipPool)
                c.readDocument([&](auto& pool) {
                    while (pool.next() && pool.type() == BSONElementDocument::kType) {
                        if (failure.failed())
                            continue;
                        // The element's key is the name the writer gave the multisound.
                        const std::string key = pool.key();
                        auto multisound = std::make_unique<Multisound>();
                        std::optional<std::string> damage;
                        SampleExtent extent;
                        pool.readDocument([&](auto& item) {
                            damage = readMultisound(item, *multisound, content.skipSamples ? &extent : nullptr);
                        });
                        if (!damage && content.skipSamples)
                            content.sampleExtents.push_back(extent);
                        if (damage)
                            failure.set("The multisound " + key + " in the Disk file is damaged. " + *damage);
                        else {
                            if (content.afterMultisound)
                                content.afterMultisound(*multisound);
                            content.multisounds.push_back(std::move(multisound));
                        }
                    }
                });
        }
        c.skip();
    }
}

// Hands what was read to the Disk, after the checks that come first: the Disk type, then the
// first failure of the rules.
void fill(Disk& disk, DiskContent&& content, const RuleFailure& failure);

// A cursor over a document tree. Doc is BSONDocument when the document may give its byte runs
// away (it is discarded afterwards), const BSONDocument when they are copied.
template <class Doc> class TreeCursor {
public:
    explicit TreeCursor(Doc& document) : document_(document) {}
    bool next()
    {
        ++index_;
        if (index_ >= document_.elements.size())
            return false;
        element_ = document_.elements[index_].get();
        key_ = element_->key();
        return true;
    }
    std::uint8_t type() const
    {
        if (bsonAs<BSONElementString>(element_))
            return BSONElementString::kType;
        if (bsonAs<BSONElementInt32>(element_))
            return BSONElementInt32::kType;
        if (bsonAs<BSONElementBinary>(element_))
            return BSONElementBinary::kType;
        if (bsonAs<BSONElementArray>(element_))
            return BSONElementArray::kType;
        return BSONElementDocument::kType;
    }
    const std::string& key() const { return key_; }
    std::string readString() const { return bsonAs<BSONElementString>(element_)->value; }
    std::int32_t readInt32() const { return bsonAs<BSONElementInt32>(element_)->value; }
    std::size_t binarySize() const { return bsonAs<BSONElementBinary>(element_)->value.size(); }
    void readBinary(std::vector<std::uint8_t>& into)
    {
        if constexpr (std::is_const_v<Doc>)
            into = bsonAs<BSONElementBinary>(element_)->value;
        else
            into = std::move(bsonAs<BSONElementBinary>(element_)->value);
    }
    template <class F> void readDocument(F&& f)
    {
        using Inner = std::conditional_t<std::is_const_v<Doc>, const BSONDocument, BSONDocument>;
        Inner* inner = nullptr;
        if (auto* array = bsonAs<BSONElementArray>(element_))
            inner = &array->value;
        else
            inner = &bsonAs<BSONElementDocument>(element_)->value;
        TreeCursor<Inner> cursor(*inner);
        f(cursor);
    }
    void skip() {}

private:
    using Element = std::conditional_t<std::is_const_v<Doc>, const BSONElement, BSONElement>;
    Doc& document_;
    std::size_t index_ = static_cast<std::size_t>(-1);
    Element* element_ = nullptr;
    std::string key_;
};

} // namespace diskRules
