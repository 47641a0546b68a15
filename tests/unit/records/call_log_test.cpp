/*
 * Checks how calls become call-log records and files. LogDuration turns seconds into duration text
 * and billed minutes; BuildCallLogEntry builds an eight-field record joined with '~' from
 * CallFacts and a local time; CallLogFile stores one protected line per record in a per-user file;
 * CallLogList loads, deletes and saves rows while keeping lines it cannot read; CallLogColumns
 * maps shown columns to fields from the dialer settings.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "records/call_duration.h"
#include "records/call_log_file.h"
#include "records/call_log_list.h"
#include "records/record_file.h"
#include "services/encrypt.h"
#include "support/temp_dir.h"

using namespace orvane;
using namespace orvane::records;
using orvane::test::readFile;
using orvane::test::TempDir;
using orvane::test::writeFile;

namespace {

// Fills only the calendar fields, with the usual tm offsets: years since 1900 and months from 0.
std::tm LocalTime(int year, int month, int day, int h, int m, int s) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = h;
    t.tm_min = m;
    t.tm_sec = s;
    return t;
}

// Every call gets the same number, a known rate of 0.10 USD per minute and a destination; tests
// change only the fields they need.
CallFacts Call(int32_t ticks, int32_t format) {
    CallFacts call;
    call.number = "0044201234567";
    call.ticks = ticks;
    call.durationFormat = format;
    call.rateKnown = true;
    call.ratePerMinute = 0.10;
    call.currency = "USD";
    call.destination = "United Kingdom";
    return call;
}

}  // namespace

// Billed minutes are whole minutes rounded up. Format 1 shows exact hh:mm:ss; format 2 shows hh:mm
// of the rounded-up minutes; format 3 shows the rounded-up minutes alone, at least two digits;
// format 0 gives "00:00" for zero seconds.
TEST(CallLogDuration, FormatsAndBilledMinutes) {
    struct Case {
        int32_t ticks;
        int32_t minTicks;
        int32_t format;
        const char* text;
        int32_t billed;
    };
    const Case cases[] = {
        // A call that never connected.
        {0, 0, 1, "00:00:00", 0},
        {0, 0, 3, "00", 0},
        {0, 0, 2, "00:00", 0},
        {0, 0, 0, "00:00", 0},
        // 61 seconds: the started minute counts in every format.
        {61, 0, 1, "00:01:01", 2},
        {61, 0, 2, "00:02", 2},
        {61, 0, 3, "02", 2},
        {60, 0, 2, "00:01", 1},
        {60, 0, 1, "00:01:00", 1},
        // Below the minimum logged ticks: nothing is logged or billed.
        {5, 6, 1, "00:00:00", 0},
        {6, 6, 1, "00:00:06", 1},
        {-3, 0, 1, "00:00:00", 0},
        // The 59th minute rounds up into the next hour.
        {59 * 60 + 1, 0, 2, "01:00", 60},
        {3599, 0, 1, "00:59:59", 60},
        // Three-digit minutes.
        {100 * 60, 0, 3, "100", 100},
        {99 * 60 + 30, 0, 3, "100", 100},
        {2 * 3600 + 5 * 60 + 7, 0, 1, "02:05:07", 126},
    };
    // For example 2·3600 + 5·60 + 7 = 7507 s is 125 minutes and 7 s, so 126 minutes are billed
    // while format 1 still shows 02:05:07; 5970 s rounds up to 100 minutes.
    for (const Case& c : cases) {
        const LoggedDuration d = LogDuration(c.ticks, c.minTicks, c.format);
        EXPECT_EQ(d.text, c.text) << c.ticks << " s, format " << c.format;
        EXPECT_EQ(d.billedMinutes, c.billed) << c.ticks << " s, format " << c.format;
    }
}

// Zero seconds still logs the rate, "USD 0.10", with cost "USD 0.00". The fields run date, time,
// number, destination, direction, duration, rate and cost; the date is day, month abbreviation and
// two-digit year.
TEST(CallLogRecordText, UnconnectedCallIsLoggedWithZeroCost) {
    CallFacts call = Call(0, 1);
    const CallLogEntry e = BuildCallLogEntry(call, LocalTime(2026, 3, 5, 9, 7, 3));
    EXPECT_EQ(
        e.record.Join(),
        "05-Mar-26~09:07:03~0044201234567~United Kingdom~Outbound~00:00:00~USD 0.10~USD 0.00");
    EXPECT_EQ(e.cost, 0.0);
    EXPECT_EQ(e.dateText, "05-Mar-26");
}

TEST(CallLogRecordText, SixtyOneSecondsBilledTwoMinutesInBothFormats) {
    for (int32_t format : {1, 2}) {
        const CallLogEntry e =
            BuildCallLogEntry(Call(61, format), LocalTime(2026, 12, 31, 23, 59, 59));
        // 61 s bills 2 minutes at 0.10, so 0.20 in both formats; only the duration text differs.
        EXPECT_DOUBLE_EQ(e.cost, 0.20) << format;
        EXPECT_EQ(e.record.fields[5], format == 1 ? "00:01:01" : "00:02");
        EXPECT_EQ(e.record.fields[7], "USD 0.20");
        EXPECT_EQ(e.record.fields[0], "31-Dec-26");
        EXPECT_EQ(e.record.fields[1], "23:59:59");
    }
}

TEST(CallLogRecordText, WithoutRateTheRateIsEmptyAndTheCostZero) {
    CallFacts call = Call(125, 2);
    call.rateKnown = false;
    call.currency.clear();
    call.destination.clear();
    call.inbound = true;
    const CallLogEntry e = BuildCallLogEntry(call, LocalTime(2026, 1, 1, 0, 0, 0));
    // Without a rate the rate field is empty and the cost keeps its space with no currency before
    // it; 125 s in format 2 rounds up to 3 minutes.
    EXPECT_EQ(e.record.Join(), "01-Jan-26~00:00:00~0044201234567~~Inbound~00:03~~ 0.00");
    EXPECT_EQ(e.cost, 0.0);
}

TEST(CallLogRecordText, SeparatorsAndControlCharactersInAFieldBecomeBlanks) {
    CallFacts call = Call(1, 1);
    call.destination = "Mobile~Premium\r\n";
    const CallLogEntry e = BuildCallLogEntry(call, LocalTime(2026, 1, 1, 0, 0, 0));
    // '~', CR and LF each turn into one blank, so the joined record splits back into the same
    // fields.
    EXPECT_EQ(e.record.fields[3], "Mobile Premium  ");
    EXPECT_EQ(CallLogRecord::Split(e.record.Join()).fields, e.record.fields);
}

TEST(CallLogRecordText, AnOverlongRecordIsShortenedToAStorableLength) {
    CallFacts call = Call(1, 1);
    call.destination = std::string(300, 'D') + "\xC3\xA9";
    const CallLogEntry e = BuildCallLogEntry(call, LocalTime(2026, 1, 1, 0, 0, 0));
    // The long destination must not push the joined record past kMaxPlainBytes; the number field
    // stays whole and the result still protects to a non-empty line.
    EXPECT_LE(e.record.Join().size(), services::CEncrypt::kMaxPlainBytes);
    EXPECT_EQ(e.record.fields[2], call.number);
    EXPECT_FALSE(ProtectedLine(e.record.Join()).empty());
}

TEST(CallLogRecordText, SplitTakesTheRestIntoTheLastFieldAndFillsMissingOnes) {
    // Ten parts: the eighth field takes the rest, "8~9~10"; a two-part line fills the six missing
    // fields with empty strings.
    EXPECT_EQ(CallLogRecord::Split("1~2~3~4~5~6~7~8~9~10").fields[7], "8~9~10");
    const CallLogRecord short_record = CallLogRecord::Split("a~b");
    EXPECT_EQ(short_record.fields[0], "a");
    EXPECT_EQ(short_record.fields[1], "b");
    EXPECT_EQ(short_record.fields[2], "");
    EXPECT_EQ(short_record.fields[7], "");
}

class CallLogFileTest : public ::testing::Test {
  protected:
    // Each file lives under a data folder inside this test's temporary directory and is named for
    // the user.
    CallLogFile File(const std::string& user) const {
        return CallLogFile({dir.path() / "data", user});
    }
    TempDir dir;
};

TEST_F(CallLogFileTest, NameIsProtectedAndEveryLineProtectedWithCrLf) {
    const CallLogFile file = File("alice");
    ASSERT_TRUE(file.Path());
    // The file name is the protected form of "calllog-alice", so the user name does not appear in
    // it.
    EXPECT_EQ(file.Path()->filename().string(), services::CEncrypt::Protect("calllog-alice"));
    ASSERT_TRUE(file.WriteCall(Call(61, 2), 1'800'000'000));
    ASSERT_TRUE(file.WriteCall(Call(0, 2), 1'800'000'100));

    const std::string bytes = readFile(*file.Path());
    // Neither the user name nor the record text appears in the bytes in clear.
    EXPECT_EQ(bytes.find("alice"), std::string::npos);
    EXPECT_EQ(bytes.find("Outbound"), std::string::npos);
    std::size_t start = 0;
    int lines = 0;
    // Splits at each CR LF; every piece unprotects into an Outbound record, and start ending at
    // the file size shows the last line was terminated too.
    for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
        const std::string text = services::CEncrypt::Unprotect(bytes.substr(start, end - start));
        EXPECT_EQ(CallLogRecord::Split(text).fields[4], "Outbound");
        ++lines;
    }
    EXPECT_EQ(lines, 2);
    EXPECT_EQ(start, bytes.size());

    struct stat st {};
    ASSERT_EQ(::stat(file.Path()->c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(CallLogFileTest, TwoUsersKeepTwoFiles) {
    const CallLogFile alice = File("alice");
    const CallLogFile bob = File("bob");
    ASSERT_NE(*alice.Path(), *bob.Path());
    ASSERT_TRUE(alice.WriteCall(Call(61, 1), 1'800'000'000));
    CallFacts bobs = Call(10, 1);
    bobs.number = "5550100";
    ASSERT_TRUE(bob.WriteCall(bobs, 1'800'000'000));
    ASSERT_TRUE(bob.WriteCall(bobs, 1'800'000'050));

    ASSERT_EQ(alice.Load().records.size(), 1u);
    EXPECT_EQ(alice.Load().records[0].fields[2], "0044201234567");
    ASSERT_EQ(bob.Load().records.size(), 2u);
    EXPECT_EQ(bob.Load().records[1].fields[2], "5550100");
}

TEST_F(CallLogFileTest, UnopenableFileWritesNothing) {
    // A plain file where the data folder belongs makes the write fail and Load report that nothing
    // was opened.
    writeFile(dir.path() / "data", "a file where the folder should be");
    EXPECT_FALSE(File("alice").WriteCall(Call(61, 1), 1'800'000'000));
    EXPECT_FALSE(File("alice").Load().opened);
}

TEST_F(CallLogFileTest, SymbolicLinkInPlaceOfTheFileIsNotFollowed) {
    const CallLogFile file = File("alice");
    std::filesystem::create_directories(file.Path()->parent_path());
    writeFile(dir.path() / "target", "untouched");
    std::filesystem::create_symlink(dir.path() / "target", *file.Path());
    // The write is refused and the link's target keeps its text.
    EXPECT_FALSE(file.WriteCall(Call(61, 1), 1'800'000'000));
    EXPECT_EQ(readFile(dir.path() / "target"), "untouched");
}

TEST_F(CallLogFileTest, LineWithoutCrBeforeTheLineFeedAndALastLineWithoutEndAreRead) {
    const CallLogFile file = File("alice");
    std::filesystem::create_directories(file.Path()->parent_path());
    // One line ends in a bare line feed and the last has no ending; both are read.
    writeFile(*file.Path(), services::CEncrypt::Protect("a~b~c~d~e~f~g~h") + "\n" +
                                services::CEncrypt::Protect("1~2~3~4~5~6~7~8"));
    const CallLogFile::Contents contents = file.Load();
    ASSERT_EQ(contents.records.size(), 2u);
    EXPECT_EQ(contents.records[0].fields[7], "h");
    EXPECT_EQ(contents.records[1].fields[7], "8");
    EXPECT_TRUE(contents.unreadLines.empty());
}

// Damaged or foreign contents: nothing crashes, readable records still show, and the lines that
// cannot be shown survive a save.
TEST_F(CallLogFileTest, DamagedFileKeepsItsUnreadableLinesThroughASave) {
    const CallLogFile file = File("alice");
    ASSERT_TRUE(file.WriteCall(Call(61, 1), 1'800'000'000));
    const std::string good = readFile(*file.Path());
    const std::string not_hex = "this is not hex at all\r\n";
    const std::string odd = "abc\r\n";
    const std::string overlong = std::string(2000, 'a') + "\r\n";
    // The explicit length 14 keeps the embedded NUL bytes that would otherwise end the literal
    // early.
    std::string binary("\x00\xff\xfe\x01garbage\x00\r\n", 14);
    // These two unprotect fine, but to text with a NUL and to invalid UTF-8, so they are not shown
    // as records either.
    const std::string control = services::CEncrypt::Protect(std::string("x\0y", 3)) + "\r\n";
    const std::string bad_utf8 = services::CEncrypt::Protect("\xff\xfe") + "\r\n";
    writeFile(*file.Path(), not_hex + good + odd + overlong + binary + control + bad_utf8 + good +
                                "\r\n\r\n" + "no line end");

    CallLogList list(file);
    // Only the two good records load; the unreadable lines are set aside.
    ASSERT_EQ(list.Load().size(), 2u);
    EXPECT_EQ(list.Rows()[0].fields[5], "00:01:01");
    ASSERT_TRUE(list.SaveBack());

    const std::string saved = readFile(*file.Path());
    // Saving writes the readable records first, then the unreadable lines in their first order;
    // the empty lines are dropped and "no line end" gains a CR LF.
    EXPECT_EQ(saved, good + good + not_hex + odd + overlong + binary + control + bad_utf8 +
                         "no line end\r\n");
    // The saved file reads back the same way.
    CallLogList again(file);
    EXPECT_EQ(again.Load().size(), 2u);
}

TEST_F(CallLogFileTest, RecordAfterACutOffLastLineStartsALineOfItsOwn) {
    const CallLogFile file = File("alice");
    ASSERT_TRUE(file.WriteCall(Call(61, 1), 1'800'000'000));
    const std::string whole = readFile(*file.Path());
    // 21 bytes of a complete line are appended with no line end, like a write cut off midway; the
    // next record must begin on a new line so it still reads, leaving the fragment as the one
    // unread line.
    writeFile(*file.Path(), whole + whole.substr(0, 21));
    ASSERT_TRUE(file.WriteCall(Call(5, 1), 1'800'000'100));
    const CallLogFile::Contents contents = file.Load();
    ASSERT_EQ(contents.records.size(), 2u);
    EXPECT_EQ(contents.records[1].fields[5], "00:00:05");
    EXPECT_EQ(contents.unreadLines.size(), 1u);
}

TEST_F(CallLogFileTest, RefreshShowsEveryRecordTwiceAboveTheRowsShown) {
    const CallLogFile file = File("alice");
    CallFacts first = Call(61, 1);
    first.number = "111";
    CallFacts second = Call(61, 1);
    second.number = "222";
    ASSERT_TRUE(file.WriteCall(first, 1'800'000'000));
    ASSERT_TRUE(file.WriteCall(second, 1'800'000'100));

    CallLogList list(file);
    list.Load();
    list.DeleteRow(1);
    ASSERT_EQ(list.Rows().size(), 1u);
    list.Load();
    std::vector<std::string> numbers;
    for (const CallLogRecord& r : list.Rows()) {
        numbers.push_back(r.fields[2]);
    }
    // DeleteRow(1) left only "111"; Load then places the file's two records above it rather than
    // replacing it, giving three rows, and a third Load brings five.
    EXPECT_EQ(numbers, (std::vector<std::string>{"111", "222", "111"}));
    list.Load();
    EXPECT_EQ(list.Rows().size(), 5u);
}

TEST_F(CallLogFileTest, DeletingAllAndSavingRemovesTheFile) {
    const CallLogFile file = File("alice");
    ASSERT_TRUE(file.WriteCall(Call(61, 1), 1'800'000'000));
    writeFile(*file.Path(), readFile(*file.Path()) + "damaged line\r\n");
    CallLogList list(file);
    list.Load();
    // Deleting all rows and saving removes the file, the unreadable line included.
    list.DeleteAll();
    ASSERT_TRUE(list.SaveBack());
    EXPECT_FALSE(std::filesystem::exists(*file.Path()));
}

TEST_F(CallLogFileTest, DeletingOneRowAndSavingKeepsTheOthersInOrder) {
    const CallLogFile file = File("alice");
    for (const char* number : {"1", "2", "3"}) {
        CallFacts call = Call(61, 1);
        call.number = number;
        ASSERT_TRUE(file.WriteCall(call, 1'800'000'000));
    }
    CallLogList list(file);
    list.Load();
    // Rows are indexed from 0, so with three rows index 3 fails, and index 1 removes "2".
    EXPECT_FALSE(list.DeleteRow(3));
    EXPECT_TRUE(list.DeleteRow(1));
    ASSERT_TRUE(list.SaveBack());
    const CallLogFile::Contents contents = file.Load();
    ASSERT_EQ(contents.records.size(), 2u);
    EXPECT_EQ(contents.records[0].fields[2], "1");
    EXPECT_EQ(contents.records[1].fields[2], "3");
}

TEST_F(CallLogFileTest, RecordsPastTheRowLimitAreNotShownButSurviveASave) {
    const CallLogFile file = File("alice");
    std::string bytes;
    for (std::size_t i = 0; i < kMaxCallLogRows + 2; ++i) {
        bytes += ProtectedLine("d~t~" + std::to_string(i) + "~x~Outbound~00:01~~ 0.00");
    }
    std::filesystem::create_directories(file.Path()->parent_path());
    writeFile(*file.Path(), bytes);
    CallLogList list(file);
    list.Load();
    ASSERT_EQ(list.Rows().size(), kMaxCallLogRows);
    EXPECT_EQ(list.Rows().back().fields[2], "10000");
    ASSERT_TRUE(list.SaveBack());
    // Records beyond kMaxCallLogRows are not in Rows(), yet SaveBack writes the file back byte for
    // byte.
    EXPECT_EQ(readFile(*file.Path()), bytes);
}

TEST_F(CallLogFileTest, MissingFileLeavesTheListUnchanged) {
    CallLogList list(File("nobody"));
    // No file: Load returns nothing and the rows stay empty.
    EXPECT_TRUE(list.Load().empty());
    EXPECT_TRUE(list.Rows().empty());
}

TEST(CallLogColumnsTest, OrderAndShownColumnsComeFromTheDialerSettings) {
    app::ClientSettings settings;
    for (std::size_t i = 0; i < 8; ++i) {
        // Flags for all eight columns are set, with only the second one hidden.
        settings.dialerSettings[app::kCallLogColumn1 + i] = i == 1 ? 0 : 1;
    }
    settings.dialerSettings[app::kCallLogColumnOrder] = 1;
    CallLogColumns columns = CallLogColumns::FromSettings(settings);
    EXPECT_EQ(columns.FieldOfColumn(0), 0u);
    EXPECT_FALSE(columns.ColumnShown(1));
    settings.dialerSettings[app::kCallLogColumnOrder] = 2;
    columns = CallLogColumns::FromSettings(settings);
    // Order 1 keeps column c on field c; order 2 puts field 7 first and field 0 last, and the
    // hidden flag follows field 1, which these checks find in column 6, consistent with column c
    // showing field 7 − c.
    EXPECT_EQ(columns.FieldOfColumn(0), 7u);
    EXPECT_EQ(columns.FieldOfColumn(7), 0u);
    EXPECT_FALSE(columns.ColumnShown(6));
    EXPECT_TRUE(columns.ColumnShown(1));
}
