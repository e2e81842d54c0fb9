// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExportFixtures.h"
#include "TestEnvironment.h"
#include "ZipLibrary.h"
#include "ZipReading.h"

#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/log/core.hpp>
#include <boost/log/sinks/sync_frontend.hpp>
#include <boost/log/sinks/text_ostream_backend.hpp>
#include <boost/log/trivial.hpp>
#include <boost/log/expressions.hpp>
#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <ctime>
#include <sstream>

namespace {

// Captures what the packer logs, for the length of one test.
class CapturedLog {
public:
    // The sink is added to the process-wide logging core, so it receives records from any code
    // that logs while this object lives. The stream is shared with the backend, which lets text()
    // read what has been written so far.
    CapturedLog() : stream(boost::make_shared<std::ostringstream>())
    {
        auto backend = boost::make_shared<boost::log::sinks::text_ostream_backend>();
        backend->add_stream(stream);
        backend->auto_flush(true);
        sink = boost::make_shared<Sink>(backend);
        // Each record becomes "severity: message" and the backend ends it with a newline, which is
        // why the tests compare with text such as "debug: ...\n".
        sink->set_formatter(boost::log::expressions::stream << boost::log::trivial::severity << ": "
                                                           << boost::log::expressions::smessage);
        boost::log::core::get()->add_sink(sink);
    }
    // The core holds its own shared pointer to the sink. Without the removal the sink would
    // outlive this object and go on collecting the records of later tests.
    ~CapturedLog() { boost::log::core::get()->remove_sink(sink); }
    std::string text() const { return stream->str(); }

private:
    using Sink = boost::log::sinks::synchronous_sink<boost::log::sinks::text_ostream_backend>;
    boost::shared_ptr<std::ostringstream> stream;
    boost::shared_ptr<Sink> sink;
};

// Unpacks a DOS timestamp: the upper 16 bits hold the year since 1980, the month and the day, the
// lower 16 the hour, the minute and half the seconds. A time word of 0x6C2F gives 0x6C2F >> 11 =
// 13 hours, (0x6C2F >> 5) & 63 = 33 minutes and 2 * 15 = 30 seconds.
boost::posix_time::ptime fromDos(unsigned long dos)
{
    const unsigned date = static_cast<unsigned>(dos >> 16), time = static_cast<unsigned>(dos & 0xFFFF);
    return {boost::gregorian::date(static_cast<unsigned short>(1980 + (date >> 9)), static_cast<unsigned short>((date >> 5) & 15),
                                   static_cast<unsigned short>(date & 31)),
            boost::posix_time::hours(time >> 11) + boost::posix_time::minutes((time >> 5) & 63)
                + boost::posix_time::seconds(2 * (time & 31))};
}

TEST(ZipLibraryEntryName, IsThePartAfterTheLastSeparator)
{
    // Both kinds of slash count as separators on every platform, and the last one of either kind
    // decides, as in the mixed path below.
    EXPECT_EQ(zipEntryName("/tmp/DSS-1/a.wav"), "a.wav");
    EXPECT_EQ(zipEntryName("C:\\Temp\\DSS-1\\b.sf2"), "b.sf2");
    EXPECT_EQ(zipEntryName("mixed/dir\\c.txt"), "c.txt");
    EXPECT_EQ(zipEntryName("plain"), "plain");
}

TEST(ZipLibraryCreate, PacksFilesInOrderDeflatedWithOneUtcTimestamp)
{
    // A time zone far from UTC, so that local time would show.
    struct TimeZone {
#ifdef _WIN32
        TimeZone() { setEnvironment("TZ", "NPT-5:45"), _tzset(); } // the C runtime's own TZ form
        ~TimeZone() { unsetEnvironment("TZ"), _tzset(); }
#else
        // The C library reads TZ again in tzset, so the call must follow each change of the
        // variable. The destructor puts things back even when an ASSERT leaves the test early.
        TimeZone() { setEnvironment("TZ", "Asia/Kathmandu"), tzset(); }
        ~TimeZone() { unsetEnvironment("TZ"), tzset(); }
#endif
    } kathmandu;
    ScratchDirectory dir;
    // At 200000 bytes the content is larger than one read of 131072, so a second read of 68928
    // bytes is needed. The varying values would show a piece that is repeated or misplaced.
    std::string big(200000, '\0');
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>((i * 7919) >> 5);
    // The files are created in another order than the library lists them, so the order found in
    // the archive can be told from the order of creation.
    writeTextFile(dir.file("second.bin"), big);
    writeTextFile(dir.file("first.txt"), "hello\r\n");
    writeTextFile(dir.file("empty"), "");

    ZipLibrary library;
    library.files = {dir.file("first.txt"), dir.file("second.bin"), dir.file("empty")};
    std::vector<std::string> started;
    // The callback gets the zero-based index and the entry name without its folder; joined, they
    // record the order of the calls as well.
    library.entryStarted = [&](std::size_t index, const std::string& entry) { started.push_back(std::to_string(index) + entry); };
    const auto before = boost::posix_time::second_clock::universal_time();
    ASSERT_TRUE(library.CreateLibrary(dir.file("out.zip")));
    const auto after = boost::posix_time::second_clock::universal_time();
    EXPECT_TRUE(library.lastError.empty());
    EXPECT_EQ(started, (std::vector<std::string>{"0first.txt", "1second.bin", "2empty"}));

    const auto entries = readZip(dir.file("out.zip"));
    EXPECT_EQ(entryNames(entries), (std::vector<std::string>{"first.txt", "second.bin", "empty"}));
    EXPECT_EQ(entries[0].data, "hello\r\n");
    EXPECT_EQ(entries[1].data, big); // read in two pieces, 131072 bytes and the rest
    EXPECT_EQ(entries[2].data, "");
    // Method 8 is deflate, expected even for the empty file. The equal dates show that one
    // timestamp is used for the whole archive.
    for (const auto& e : entries) {
        EXPECT_EQ(e.compressionMethod, 8) << e.name;
        EXPECT_EQ(e.dosDate, entries[0].dosDate) << e.name;
    }
    const auto stamp = fromDos(entries[0].dosDate);
    // DOS time has a resolution of two seconds and may round down, so a stamp taken at an odd
    // second lies one second before the time noted above. Nothing rounds up, so the upper bound
    // has no slack.
    EXPECT_GE(stamp, before - boost::posix_time::seconds(2));
    EXPECT_LE(stamp, after);
}

TEST(ZipLibraryCreate, ReportsEveryFailure)
{
    ScratchDirectory dir;
    writeTextFile(dir.file("a.txt"), "a");
    CapturedLog log;

    // An empty file list fails before any output file is created, and it logs nothing.
    ZipLibrary nothing;
    EXPECT_FALSE(nothing.CreateLibrary(dir.file("none.zip")));
    EXPECT_FALSE(boost::filesystem::exists(dir.file("none.zip")));
    EXPECT_EQ(log.text(), "");

    ZipLibrary missingFile;
    missingFile.files = {dir.file("a.txt"), dir.file("missing.wav")};
    EXPECT_FALSE(missingFile.CreateLibrary(dir.file("partial.zip")));
    // The comparison is with the whole log, so it also proves that this failure wrote exactly one
    // record.
    EXPECT_EQ(log.text(), "debug: CreateLibrary could not open file for reading: " + dir.file("missing.wav") + "\n");
    EXPECT_EQ(missingFile.lastError, "CreateLibrary could not open file for reading: " + dir.file("missing.wav"));
    // What was packed so far is kept, the failing entry empty.
    const auto entries = readZip(dir.file("partial.zip"));
    EXPECT_EQ(entryNames(entries), (std::vector<std::string>{"a.txt", "missing.wav"}));
    EXPECT_EQ(entries[1].data, "");

    ZipLibrary badTarget;
    badTarget.files = {dir.file("a.txt")};
    // The parent folder does not exist, so it is the opening of the target that fails, not the
    // reading of an input.
    const std::string target = dir.file("no-such-dir/out.zip");
    EXPECT_FALSE(badTarget.CreateLibrary(target));
    EXPECT_EQ(badTarget.lastError, "CreateLibrary couldn't open the zip library: " + target);
#ifdef _WIN32
    EXPECT_FALSE(badTarget.lastReason.empty()); // the system's own words for a folder that is not there
#else
    EXPECT_EQ(badTarget.lastReason, "No such file or directory");
#endif
    // The log still holds the record of the missing file from above, so this looks for the new one
    // instead of comparing the whole text.
    EXPECT_NE(log.text().find("debug: CreateLibrary couldn't open the zip library: " + target), std::string::npos);

    // Only regular files are read: a folder is refused at once.
    ZipLibrary directoryAsFile;
    directoryAsFile.files = {dir.path.string()};
    EXPECT_FALSE(directoryAsFile.CreateLibrary(dir.file("dir.zip")));
    EXPECT_EQ(directoryAsFile.lastError, "CreateLibrary could not open file for reading: " + dir.path.string());
    EXPECT_EQ(directoryAsFile.lastReason,
              "the exported file " + dir.path.filename().string() + " could not be read: it is not a regular file");
}

TEST(ZipLibraryCreate, ReplacesAnExistingFile)
{
    ScratchDirectory dir;
    writeTextFile(dir.file("a.txt"), "new");
    // The old content is far longer than the new archive. The unzip side looks for the directory's
    // end record near the end of the file, so old bytes left behind the new archive would make
    // readZip throw.
    writeTextFile(dir.file("out.zip"), std::string(100000, 'x'));
    ZipLibrary library;
    library.files = {dir.file("a.txt")};
    ASSERT_TRUE(library.CreateLibrary(dir.file("out.zip")));
    const auto entries = readZip(dir.file("out.zip"));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].data, "new");
}

} // namespace
