// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "BSONSource.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

// Reads one BSON document from a source element by element, with every check of the codec:
// "Bad BSON data." for an unsupported type, for anything that runs past the source, for a size
// field that claims more bytes than there are, and for nesting deeper than kMaxDepth. It builds
// nothing itself: the document tree (BSONDocument::readFrom) and the Disk file reader (which keeps
// only what a Disk holds and reads sample data straight into the multisounds) are both made on it.
//
// Use: while (reader.next()) { look at type() and key(), then read the value or skip it }.
class BSONDocumentReader {
public:
    // Nested documents a reader accepts before it calls the data bad. A Disk file nests four
    // deep; the bound keeps a hostile file from exhausting the stack.
    static constexpr unsigned kMaxDepth = 64;
    // The length field of an 8-character name: its characters and the terminator.
    static constexpr std::int32_t kLongestNameField = 9;

    // The document whose size field is at offset; depth counts the documents around it.
    BSONDocumentReader(BSONSource& source, std::size_t offset, unsigned depth = 0);
    // Exactly one element, the one whose type byte is at offset, read as if it stood in a
    // document that ends at documentEnd (BSONElement::readFrom).
    struct OneElement {};
    BSONDocumentReader(OneElement, BSONSource& source, std::size_t offset, unsigned depth, std::size_t documentEnd);

    // Moves to the next element; false at the document's terminator (and from then on). The
    // element before is skipped if it was not read.
    bool next();
    std::uint8_t type() const { return type_; }
    const std::string& key() const { return key_; }

    // The value of the current element, of the type its type byte gives; each reads it once.
    std::string readString();
    std::int32_t readInt32();
    // The byte count of a binary element, checked against the source: what a reader may allocate.
    std::size_t binarySize();
    void readBinary(std::vector<std::uint8_t>& into);
    // Where the bytes of the current binary element start in the source.
    std::size_t binaryDataOffset() const { return valueAt_ + 5; }
    // The embedded document or array, read by f(reader); what f leaves is skipped.
    template <class F> void readDocument(F&& f)
    {
        BSONDocumentReader child(*source_, valueAt_, depth_ + 1);
        f(child);
        child.finish();
        position_ = child.end();
        pending_ = false;
    }
    // Passes over the current element, checking it as reading it would.
    void skip();
    // Skips the rest of the document.
    void finish();

    // The offset after the terminator (after the one element in OneElement mode), once next()
    // returned false.
    std::size_t end() const { return position_; }

private:
    // Whether the elements from `from` on end exactly at `end` with a terminator.
    bool readsToEnd(std::size_t from, std::size_t end, unsigned depth);
    void need(std::size_t offset, std::size_t count) const;
    std::int32_t int32At(std::size_t offset);

    BSONSource* source_;
    unsigned depth_;
    std::size_t documentEnd_; // the end the size field declares
    std::size_t position_;    // the next element's type byte, or just past the terminator
    std::size_t valueAt_ = 0;
    std::uint8_t type_ = 0;
    std::string key_;
    bool pending_ = false; // the current element is not read yet
    bool finished_ = false;
    bool oneElement_ = false;
    // The look-ahead that settles a string's length (see readString) walks from each element
    // start of this document at most once, and scans at most a few times the document's size in
    // all: a hostile file cannot make it take long.
    std::unordered_map<std::size_t, bool> readsToEndFrom_;
    std::size_t lookAheadBudget_;
};
