// SPDX-License-Identifier: GPL-3.0-or-later
#include "BSONDocument.h"
#include "BSONElement.h"
#include "FileFixtures.h"

#include <gtest/gtest.h>

#include <stdexcept>

using fixtures::encode;

namespace {

// Takes ints so that hex numbers, character literals and expressions such as length & 0xFF can be
// mixed in one list without narrowing errors; the low 8 bits of each are kept.
ByteVector bytes(std::initializer_list<int> list)
{
    ByteVector v;
    for (int b : list)
        v.push_back(static_cast<std::uint8_t>(b));
    return v;
}

// A document holding one element, as its encoding: size, the element, terminator.
ByteVector documentOf(const ByteVector& element)
{
    // Four placeholder bytes for the size field, which counts itself and the terminator. An
    // element of 11 bytes gives 4 + 11 + 1 = 16. Just the lowest size byte is filled in below, so
    // the whole document must stay under 256 bytes.
    ByteVector doc = bytes({0, 0, 0, 0});
    doc.insert(doc.end(), element.begin(), element.end());
    doc.push_back(0);
    doc[0] = static_cast<std::uint8_t>(doc.size());
    return doc;
}

// Also checks that reading ends exactly at the end of the buffer. A mismatch is reported without
// stopping, while damaged data throws out of here.
BSONDocument decode(const ByteVector& data)
{
    BSONDocument document;
    EXPECT_EQ(document.readFrom(data, 0), data.size());
    return document;
}

TEST(BsonEncoding, ElementsAreWrittenByteForByte)
{
    BSONDocument empty;
    EXPECT_EQ(encode(empty), bytes({0x05, 0, 0, 0, 0}));

    ByteVector out;
    BSONElementString("Type", "Disk").writeTo(out);
    // The length field of a string counts the terminator: "Disk" has 4 characters and the field
    // says 5.
    EXPECT_EQ(out, bytes({0x02, 'T', 'y', 'p', 'e', 0, 0x05, 0, 0, 0, 'D', 'i', 's', 'k', 0}));

    out.clear();
    BSONElementInt32("Length", 1000).writeTo(out);
    // Integers go low byte first: 1000 is 0x03E8, written as E8 03 00 00.
    EXPECT_EQ(out, bytes({0x10, 'L', 'e', 'n', 'g', 't', 'h', 0, 0xE8, 0x03, 0, 0}));

    out.clear();
    BSONElementBinary("P", {0x01, 0x7F}).writeTo(out);
    // The count of 2 covers the data and leaves out the subtype byte 0x80 that stands between the
    // two.
    EXPECT_EQ(out, bytes({0x05, 'P', 0, 0x02, 0, 0, 0, 0x80, 0x01, 0x7F}));

    BSONDocument inner;
    inner.addInt32("a", -1);
    BSONDocument outer;
    outer.addArray("L", inner);
    outer.addIndexedDocument(12, BSONDocument());
    // The inner document takes 4 + 7 + 1 = 12 bytes (0x0C). The outer one takes 4 for its size, 3
    // + 12 for the array, 4 + 5 for the empty document with key "12" and 1 terminator, which makes
    // 29.
    EXPECT_EQ(encode(outer), bytes({0x1D, 0, 0, 0, // 29 bytes in all
                                    0x04, 'L', 0, 0x0C, 0, 0, 0, 0x10, 'a', 0, 0xFF, 0xFF, 0xFF, 0xFF, 0,
                                    0x03, '1', '2', 0, 0x05, 0, 0, 0, 0,
                                    0}));
}

TEST(BsonEncoding, DecodingGivesBackWhatWasBuilt)
{
    BSONDocument inner;
    // The count of 6 is needed: built from the bare literal, the string would end at the first
    // zero byte.
    inner.addString("s", std::string("AB\0\0 C", 6)); // names from a floppy may hold 0x00 bytes
    inner.addBinary("b", ByteVector(1000, 0x7F));
    BSONDocument document;
    document.addDocument("d", inner);
    document.addArray("a", inner);
    document.addInt32("i", -123456);

    const ByteVector encoded = encode(document);
    const BSONDocument back = decode(encoded);
    EXPECT_EQ(encode(back), encoded);
    ASSERT_EQ(back.elements.size(), 3u);
    // Reading links each element to the one after it by a plain pointer; the unique owner stays
    // the elements list.
    EXPECT_EQ(back.elements[0]->next, back.elements[1].get());
    const auto* d = bsonAs<BSONElementDocument>(back.find("d"));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(bsonAs<BSONElementString>(d->value.find("s"))->value, std::string("AB\0\0 C", 6));
    EXPECT_NE(bsonAs<BSONElementArray>(back.find("a")), nullptr);
    EXPECT_EQ(bsonAs<BSONElementDocument>(back.find("a")), nullptr); // an array is not a document
    EXPECT_EQ(bsonAs<BSONElementInt32>(back.find("i"))->value, -123456);
}

TEST(BsonEncoding, KeyHoldingZeroByteEndsThere)
{
    BSONDocument document;
    // The key is cut to "AB" when written. Were the D written after the zero byte, a reader would
    // take it for the first byte of the value and lose its place, so finding "next" intact proves
    // the cut.
    document.addInt32(std::string("AB\0D", 4), 7);
    document.addInt32("next", 8);
    const BSONDocument back = decode(encode(document));
    EXPECT_EQ(back.elements[0]->key(), "AB");
    EXPECT_EQ(bsonAs<BSONElementInt32>(back.find("next"))->value, 8);
}

TEST(BsonDecoding, LenientWhereTheFormatAllows)
{
    // Binary subtype 0x00 reads like 0x80.
    const auto binary = decode(documentOf(bytes({0x05, 'b', 0, 0x02, 0, 0, 0, 0x00, 0x11, 0x22})));
    EXPECT_EQ(bsonAs<BSONElementBinary>(binary.find("b"))->value, bytes({0x11, 0x22}));

    // A string length that disagrees with the text: the text runs to its terminator.
    for (int length : {1, 3, 0, -5}) {
        SCOPED_TRACE(length);
        // The four bytes spell the length low byte first, with the sign extended by hand: -5
        // becomes FB FF FF FF. The true value would be 5.
        const auto doc = decode(documentOf(bytes({0x02, 's', 0, length & 0xFF, length < 0 ? 0xFF : 0, length < 0 ? 0xFF : 0,
                                                  length < 0 ? 0xFF : 0, 'D', 'i', 's', 'k', 0})));
        EXPECT_EQ(bsonAs<BSONElementString>(doc.find("s"))->value, "Disk");
    }
    // ... also when the stated length happens to end on a 0x00 inside the next element.
    const auto overlong = decode(documentOf(bytes({0x02, 's', 0, 9, 0, 0, 0, 0, 0x05, 'P', 'a', 'r', 'a', 'm', 's', 0, 6, 0, 0, 0,
                                                   0x80, 1, 2, 3, 4, 5, 6})));
    EXPECT_EQ(bsonAs<BSONElementString>(overlong.find("s"))->value, "");
    ASSERT_NE(bsonAs<BSONElementBinary>(overlong.find("Params")), nullptr);
    EXPECT_EQ(bsonAs<BSONElementBinary>(overlong.find("Params"))->value, bytes({1, 2, 3, 4, 5, 6}));

    // The empty document reads back and ends at offset 5.
    BSONDocument empty;
    // The byte 0xAA lies behind the document. It is left alone, and the return value tells the
    // caller where to go on.
    EXPECT_EQ(empty.readFrom(bytes({0x05, 0, 0, 0, 0, 0xAA}), 0), 5u);
    EXPECT_TRUE(empty.elements.empty());
}

TEST(BsonDecoding, LookUpsTakeTheFirstMatch)
{
    BSONDocument document;
    document.addInt32("k", 1);
    document.addInt32("k", 2);
    document.addInt32("10", 3);
    document.addInt32("1", 4);
    // item(10) looks for the key "10": it is neither the tenth element nor a match with the key
    // "1". Keys are compared with case, so "K" finds nothing.
    EXPECT_EQ(bsonAs<BSONElementInt32>(document.find("k"))->value, 1);
    EXPECT_EQ(bsonAs<BSONElementInt32>(document.item(10))->value, 3);
    EXPECT_EQ(document.find("K"), nullptr);

    const BSONDocument copy(document);
    ASSERT_EQ(copy.elements.size(), 4u);
    // Copying clones the elements, so the copy and the source own different objects. Encoding
    // gives the same bytes although the clones have no links.
    EXPECT_NE(copy.elements[0].get(), document.elements[0].get());
    EXPECT_EQ(copy.elements[0]->next, nullptr); // clones are not linked
    EXPECT_EQ(encode(copy), encode(document));
}

struct BadCase {
    const char* name;
    ByteVector data;
};

// Each level adds 7 bytes in front (size, type, key "x") and 1 terminator behind, so nested(1) is
// 7 + 5 + 1 = 13 bytes long.
ByteVector nested(int depth)
{
    // depth documents, each the only element of the one around it.
    ByteVector data;
    for (int i = 0; i < depth; ++i) {
        const ByteVector head = bytes({0xFF, 0xFF, 0, 0, 0x03, 'x', 0});
        data.insert(data.end(), head.begin(), head.end());
    }
    const ByteVector innermost = bytes({0x05, 0, 0, 0, 0});
    data.insert(data.end(), innermost.begin(), innermost.end());
    data.insert(data.end(), static_cast<std::size_t>(depth), 0);
    for (int i = 0; i < depth; ++i) { // exact sizes, so only the depth is wrong
        const std::size_t at = 7 * static_cast<std::size_t>(i);
        // Level i starts 7 * i bytes in, and the terminators of the i levels around it follow its
        // end. With depth 2 the total is 21, and level 1 gets 21 - 7 - 1 = 13.
        const std::size_t size = data.size() - at - static_cast<std::size_t>(i);
        data[at] = static_cast<std::uint8_t>(size);
        data[at + 1] = static_cast<std::uint8_t>(size >> 8);
        data[at + 2] = static_cast<std::uint8_t>(size >> 16);
    }
    return data;
}

TEST(BsonDecoding, DamagedBuffersFailWithBadBsonData)
{
    // The cases built with documentOf have a correct outer size, so the fault lies in the element
    // itself. The double and the int64 are well-formed BSON, but this reader does not accept their
    // types.
    const std::vector<BadCase> cases = {
        {"double element", documentOf(bytes({0x01, 'd', 0, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F}))},
        {"int64 element", documentOf(bytes({0x12, 'q', 0, 1, 0, 0, 0, 0, 0, 0, 0}))},
        {"empty buffer", {}},
        {"size only", bytes({0x05, 0, 0, 0})},
        {"size beyond the data", bytes({0x06, 0, 0, 0, 0})},
        {"key without terminator", bytes({0x08, 0, 0, 0, 0x10, 'a', 'b', 'c'})},
        {"int32 cut short", bytes({0x0A, 0, 0, 0, 0x10, 'a', 0, 1, 2, 3})},
        {"binary count beyond the data", documentOf(bytes({0x05, 'b', 0, 0x10, 0, 0, 0, 0x80, 1, 2}))},
        {"negative binary count", documentOf(bytes({0x05, 'b', 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x80}))},
        {"string length beyond the data", documentOf(bytes({0x02, 's', 0, 0x40, 0, 0, 0, 'a', 0}))},
        {"string without terminator", bytes({0x0C, 0, 0, 0, 0x02, 's', 0, 0x02, 0, 0, 0, 'a'})},
        {"nested size beyond the data", documentOf(bytes({0x03, 'd', 0, 0x50, 0, 0, 0, 0}))},
        {"nested 100 deep", nested(100)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BSONDocument document;
        // The exception is caught by hand because the message has to match too, not just the type.
        try {
            document.readFrom(c.data, 0);
            ADD_FAILURE() << "read without error";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Bad BSON data.");
        }
    }
    // 40 levels pass and 100 fail, so the limit on nesting lies somewhere between the two.
    EXPECT_NO_THROW(decode(nested(40))); // nesting well past a Disk file's four levels is fine
}

TEST(BsonDecoding, EveryTruncationOfAValidDocumentFails)
{
    BSONDocument inner;
    inner.addString("Name", "PIANO   ");
    inner.addBinary("Params", ByteVector(20, 3));
    BSONDocument document;
    document.addString("Type", "Disk");
    document.addArray("List", inner);
    document.addInt32("n", 5);
    const ByteVector full = encode(document);
    // Each prefix is shorter than the size field at its start claims, or too short to hold that
    // field, so none may be read as a smaller valid document.
    for (std::size_t size = 0; size < full.size(); ++size) {
        SCOPED_TRACE(size);
        const ByteVector cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(size));
        BSONDocument back;
        EXPECT_THROW(back.readFrom(cut, 0), std::runtime_error);
    }
}

} // namespace
