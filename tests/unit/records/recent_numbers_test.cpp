/*
 * Tests the recent-number list kept by RecentNumbers, the per-user file it is saved to, and the
 * record of downloaded ring tones. The in-memory tests show that Add puts each new number at the
 * front, refuses empty, repeated or held numbers, and caps the list at kMaxRecentNumbers. Menu
 * commands map to entries by their offset from kRecentNumberFirstCommand. The file tests write
 * each entry as a ProtectedLine, newest first. They show that Load replaces whatever the list held
 * and skips lines it cannot read.
 */
#include <gtest/gtest.h>

#include "records/recent_numbers.h"
#include "records/record_file.h"
#include "records/ring_tone_file.h"
#include "services/encrypt.h"
#include "support/temp_dir.h"

using namespace orvane;
using namespace orvane::records;
using orvane::test::readFile;
using orvane::test::TempDir;
using orvane::test::writeFile;

// Eleven adds into a list holding ten entries: "5551" is pushed out, leaving "55511" down to
// "5552". Command offset 0 is the newest entry and offset 9 the oldest.
TEST(RecentNumbersList, EleventhConnectedNumberPushesOutTheOldest) {
    RecentNumbers recent;
    for (int i = 1; i <= 11; ++i) {
        EXPECT_TRUE(recent.Add("555" + std::to_string(i)));
    }
    ASSERT_EQ(recent.Numbers().size(), kMaxRecentNumbers);
    EXPECT_EQ(recent.Numbers().front(), "55511");
    EXPECT_EQ(recent.Numbers().back(), "5552");
    EXPECT_EQ(*recent.NumberOfCommand(kRecentNumberFirstCommand), "55511");
    EXPECT_EQ(*recent.NumberOfCommand(kRecentNumberFirstCommand + 9), "5552");
}

// Add's second argument is a number refused when the first equals it. A number already in the list
// is refused rather than moved up, so "100" stays behind "200".
TEST(RecentNumbersList, EmptyPreviousAndHeldNumbersAreNotAdded) {
    RecentNumbers recent;
    EXPECT_FALSE(recent.Add(""));
    EXPECT_TRUE(recent.Add("100", "999"));
    EXPECT_FALSE(recent.Add("999", "999"));
    EXPECT_TRUE(recent.Add("200"));
    EXPECT_FALSE(recent.Add("100"));
    EXPECT_EQ(recent.Numbers(), (std::vector<std::string>{"200", "100"}));
}

// With one entry only offset 0 maps. One below the first command, offset 1 (past the last item)
// and offset 10 (past the menu) all give an empty result.
TEST(RecentNumbersList, CommandsOutsideTheMenuOrPastTheLastItemGiveNothing) {
    RecentNumbers recent;
    recent.Add("100");
    EXPECT_FALSE(recent.NumberOfCommand(kRecentNumberFirstCommand - 1));
    EXPECT_FALSE(recent.NumberOfCommand(kRecentNumberFirstCommand + 1));
    EXPECT_FALSE(recent.NumberOfCommand(kRecentNumberFirstCommand + 10));
}

class RecentNumbersFileTest : public ::testing::Test {
  protected:
    // RecentNumbersFile returns an optional path, dereferenced unchecked here, so these tests rely
    // on it giving a path for the user names they use.
    std::filesystem::path FileOf(const std::string& user) const {
        return *RecentNumbersFile(dir.path() / "data", user);
    }
    TempDir dir;
};

TEST_F(RecentNumbersFileTest, SavedListReadsBackInTheSameOrder) {
    RecentNumbers recent;
    for (const char* n : {"1", "22", "333"}) {
        recent.Add(n);
    }
    const std::filesystem::path file = FileOf("alice");
    // The file name is the protected form of "phone-" followed by the user name.
    EXPECT_EQ(file.filename().string(), services::CEncrypt::Protect("phone-alice"));
    ASSERT_TRUE(recent.Save(file));
    EXPECT_EQ(readFile(file), ProtectedLine("333") + ProtectedLine("22") + ProtectedLine("1"));

    // Adding "stale" before Load shows that Load replaces the list instead of merging into it.
    RecentNumbers loaded;
    loaded.Add("stale");
    loaded.Load(file);
    EXPECT_EQ(loaded.Numbers(), recent.Numbers());
    // Still newest first after the reload: the next number goes on top, the oldest drops out.
    for (int i = 0; i < 7; ++i) {
        loaded.Add("9" + std::to_string(i));
    }
    // Three loaded plus seven added fills the ten slots with "1" still last. The next add pushes
    // "1" out and leaves "22" as the oldest.
    EXPECT_EQ(loaded.Numbers().front(), "96");
    EXPECT_EQ(loaded.Numbers().back(), "1");
    loaded.Add("new");
    EXPECT_EQ(loaded.Numbers().back(), "22");
}

TEST_F(RecentNumbersFileTest, SavingAnEmptyListLeavesTheEarlierFileUntouched) {
    const std::filesystem::path file = FileOf("alice");
    RecentNumbers recent;
    recent.Add("123");
    ASSERT_TRUE(recent.Save(file));
    const std::string before = readFile(file);
    // Saving an empty list returns false and does not rewrite the file.
    EXPECT_FALSE(RecentNumbers().Save(file));
    EXPECT_EQ(readFile(file), before);
}

TEST_F(RecentNumbersFileTest, AnotherUsersFileIsNeverRead) {
    RecentNumbers alice;
    alice.Add("123");
    ASSERT_TRUE(alice.Save(FileOf("alice")));
    RecentNumbers bob;
    // Files are named per user, so loading for a user with no saved file leaves the list empty.
    bob.Load(FileOf("bob"));
    EXPECT_TRUE(bob.Numbers().empty());
}

TEST_F(RecentNumbersFileTest, DamagedLinesRepeatsAndExtraLinesAreLeftOut) {
    const std::filesystem::path file = FileOf("alice");
    // The file holds a non-hex line, "1" twice, an empty line, a line of raw control bytes, a
    // 600-character line, and then "2" to "15".
    std::string bytes = "zz not hex\r\n" + ProtectedLine("1") + ProtectedLine("1") + "\r\n";
    bytes += std::string("\x00\x01\xff\r\n", 5) + std::string(600, 'a') + "\r\n";
    for (int i = 2; i <= 15; ++i) {
        bytes += ProtectedLine(std::to_string(i));
    }
    // The data folder is created here because the test writes the file directly rather than
    // through Save.
    std::filesystem::create_directories(file.parent_path());
    writeFile(file, bytes);
    RecentNumbers recent;
    recent.Load(file);
    ASSERT_EQ(recent.Numbers().size(), 9u);  // "1" once, then "2" to "9": ten lines taken
    EXPECT_EQ(recent.Numbers().front(), "1");
    EXPECT_EQ(recent.Numbers().back(), "9");
}

TEST(RingToneFileTest, DownloadsAreRecordedOldestFirstWithTheirLocalPaths) {
    TempDir dir;
    // RingToneFile takes the data folder and a user name; its file is named with the protected
    // form of "ring-" and the user.
    const RingToneFile file({dir.path() / "data", "alice"});
    ASSERT_TRUE(file.Path());
    EXPECT_EQ(file.Path()->filename().string(), services::CEncrypt::Protect("ring-alice"));
    // Add records the data folder joined with the text after the address's last slash, appended
    // oldest first. An empty address is refused.
    EXPECT_TRUE(file.Add("http://example.com/tones/bell.wav"));
    EXPECT_TRUE(file.Add("chime.wav"));
    EXPECT_FALSE(file.Add(""));
    const std::string first = (dir.path() / "data" / "bell.wav").string();
    const std::string second = (dir.path() / "data" / "chime.wav").string();
    EXPECT_EQ(readFile(*file.Path()), ProtectedLine(first) + ProtectedLine(second));
    // Reading the file back with a limit of 100 gives the two local paths in the order they were
    // added.
    EXPECT_EQ(ReadRecordFile(*file.Path(), 100).texts, (std::vector<std::string>{first, second}));
}

TEST(RingToneFileTest, AddressEndingInASlashRecordsTheDataFolder) {
    TempDir dir;
    const RingToneFile file({dir.path(), "alice"});
    // With nothing after the last slash the file name is empty, leaving the data folder with a
    // trailing separator.
    EXPECT_EQ(file.LocalPath("http://host/"), dir.path() / "");
}
