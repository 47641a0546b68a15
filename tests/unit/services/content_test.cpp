/*
 * Tests the content helpers and the upgrade and account-page services, with recording doubles in
 * place of processes, windows and browsers. Content records are tab-separated lines whose fields
 * land in kept, result, address and fileName. The upgrade tests point ApplyUpgradeOffer at a
 * temporary folder, so the hand-over file it writes can be read back. They also record the dialog,
 * the started programs and the posted window messages.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/message_target.h"
#include "services/account_pages.h"
#include "services/content_record.h"
#include "services/encrypt.h"
#include "services/service_messages.h"
#include "services/upgrade_offer.h"
#include "skin/messages_map.h"
#include "support/recording_content_view.h"
#include "support/temp_dir.h"

namespace orvane::services {
namespace {

TEST(ContentRecord, SixTabSeparatedFields) {
    // Fields one to three go to kept, the fourth is read as the number in result, and the fifth
    // and sixth are address and file name. The line break ends the record, so "second line" is not
    // part of the file name.
    const ContentRecord r =
        ParseContentRecord("one\ttwo\tthree\t0\thttp://h/t/a.mp3\ta.mp3\r\nsecond line");
    EXPECT_EQ(r.kept[0], "one");
    EXPECT_EQ(r.kept[1], "two");
    EXPECT_EQ(r.kept[2], "three");
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.address, "http://h/t/a.mp3");
    EXPECT_EQ(r.fileName, "a.mp3");
}

TEST(ContentRecord, BrokenRecords) {
    // An empty address and file name still leave result 3. A fourth field that is not a number, or
    // no fields at all, give -1.
    EXPECT_EQ(ParseContentRecord("a\tb\tc\t3\t\t").result, 3);
    EXPECT_EQ(ParseContentRecord("a\tb\tc\tx\tu\tn").result, -1);
    EXPECT_EQ(ParseContentRecord("").result, -1);
    EXPECT_EQ(ParseContentRecord("a\tb").fileName, "");
    // A 600-character first field is cut to kContentFieldLimit characters.
    EXPECT_EQ(ParseContentRecord(std::string(600, 'k') + "\tb\tc\t0\tu\tn").kept[0].size(),
              kContentFieldLimit);
    // Past the first 1023 characters nothing is read.
    EXPECT_EQ(ParseContentRecord("a\tb\tc\t0\t" + std::string(1100, 'u') + "\tn").fileName, "");
}

TEST(ContentRecord, FileNamesThatWouldLeaveTheFolderAreRefused) {
    // Empty and dot-only names are refused, and so are names holding a slash or a backslash;
    // blanks are allowed.
    for (const char* bad : {"", ".", "..", "../x.wav", "a/b.wav", "a\\b.wav"}) {
        EXPECT_FALSE(IsPlainFileName(bad)) << bad;
    }
    EXPECT_TRUE(IsPlainFileName("tone 1.mp3"));
}

TEST(ContentRecord, NoticeAndConverterCommandLine) {
    const auto notice = ParseContentNotice("C77,123456");
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->contentId, "C77");
    // Of "123456" only "123" is kept as the request number. A notice needs both a comma and a
    // non-empty id.
    EXPECT_EQ(notice->requestNumber, "123");
    EXPECT_FALSE(ParseContentNotice("C77"));
    EXPECT_FALSE(ParseContentNotice(",12"));
    // The converter gets the program, "d", the source inside the folder and the same name with the
    // .wav extension.
    EXPECT_EQ(ConverterArguments("/p/conv", "/f", "tone.mp3"),
              (std::vector<std::string>{"/p/conv", "d", "/f/tone.mp3", "/f/tone.wav"}));
    EXPECT_EQ(ReplaceExtension("chime.au", "wav"), "chime.wav");
    EXPECT_EQ(ReplaceExtension("a.b.flac", "dat"), "a.b.dat");
    EXPECT_EQ(ReplaceExtension("ab", "dat"), "ab.dat");
    // A dot in the first position does not count as an extension, so ".au" gains ".dat" instead of
    // losing ".au".
    EXPECT_EQ(ReplaceExtension(".au", "dat"), ".au.dat");
}

TEST(ContentRecord, UserFolderOfABHasCodes129And130) {
    const auto folder = UserContentFolder("/data", "AB");
    ASSERT_TRUE(folder);
    // 'A' (65) and 'B' (66) plus 64 give the codes 129 and 130, placed under Data/Bin/Lib.
    EXPECT_EQ(folder->string(), "/data/Data/Bin/Lib/\u0081\u0082");
    EXPECT_FALSE(UserContentFolder("/data", ""));
}

class UpgradeOfferTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto& texts = skin::CMessagesMap::Instance();
        texts.SetText("AUTO_UPGRADE_TITEL_WINDOW", "Upgrade");
        texts.SetText("AUTO_UPGRADE_TEXT_WINDOW_MESS", "Downloading…");
        texts.SetText("AUTO_UPGRADE_CANCEL_BUTTON", "Cancel");
    }
    int Apply(int type, const std::string& data) {
        return ApplyUpgradeOffer({dir.path(), runner, &window, view}, type, data);
    }
    std::string HandOver() const {
        // The file is read in binary, so the byte-order mark and the "\n" line ends are compared
        // exactly.
        std::ifstream in(dir.path() / "temp.txt", std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    test::TempDir dir;
    test::RecordingProcessRunner runner;
    test::RecordingUpgradeView view;
    platform::RecordingTarget window;
};

TEST_F(UpgradeOfferTest, OptionalOfferWritesHandOverAndStartsTheProgramOnYes) {
    EXPECT_EQ(Apply(1, "a;b;c;d;e;news"), kUpgradeClose);
    // The fourth item is left blank in the hand-over line, which makes the double space. The three
    // skin texts follow, one per line.
    EXPECT_EQ(HandOver(),
              "\xEF\xBB\xBF"
              "a b c  e news\nUpgrade\nDownloading…\nCancel\n");
    EXPECT_TRUE(view.offeredNo);
    EXPECT_EQ(view.whatsNew, "news");
    ASSERT_EQ(runner.starts.size(), 1u);
    EXPECT_EQ(runner.starts[0], std::vector<std::string>{(dir.path() / "Rendle.exe").string()});
    ASSERT_EQ(window.messages().size(), 1u);
    EXPECT_EQ(window.messages()[0].msg, WM_CLOSE);
}

TEST_F(UpgradeOfferTest, ClientClosesEvenWhenTheProgramCannotStart) {
    runner.startSucceeds = false;
    EXPECT_EQ(Apply(2, "a;b"), kUpgradeClose);
    EXPECT_EQ(window.messages().size(), 1u);
}

TEST_F(UpgradeOfferTest, ResultCodes) {
    struct Case {
        int type;
        std::string data;
        int dialog;
        int expected;
        int dialogs;
    };
    // Type 0 or empty data returns 2 without showing a dialog. A dialog result of 100 gives 2 for
    // type 1 and 101 for types 2 and 7, while a dialog result of 5 comes back unchanged. No case
    // starts a program or posts a message.
    const Case cases[] = {
        {0, "a", 1, 2, 0},       {1, "", 1, 2, 0},        {1, "a;b", 100, 2, 1},
        {2, "a;b", 100, 101, 1}, {7, "a;b", 100, 101, 1}, {1, "a;b", 5, 5, 1},
    };
    for (const Case& c : cases) {
        // The view is shared by all cases, so its dialog count is reset for each one.
        view.dialogs = 0;
        view.result = c.dialog;
        EXPECT_EQ(Apply(c.type, c.data), c.expected) << c.type;
        EXPECT_EQ(view.dialogs, c.dialogs);
    }
    EXPECT_TRUE(runner.starts.empty());
    EXPECT_TRUE(window.messages().empty());
}

TEST_F(UpgradeOfferTest, MandatoryOfferHasNoNoButtonAndNoWhatsNewWithoutSixItems) {
    view.result = 100;
    Apply(2, "a;b;c;d;e");
    EXPECT_FALSE(view.offeredNo);
    EXPECT_EQ(view.whatsNew, "");
    // With seven items the seventh, g, is dropped from the hand-over line.
    EXPECT_EQ(UpgradeHandOverLine("a;b;c;d;e;f;g"), "a b c  e f");
}

TEST(AccountPages, AddressCarriesProtectedCredentials) {
    // Everything after "?d=" is CEncrypt's protected form of uid, pin, dialerid and urlid, so
    // Unprotect gives the plain text back.
    const std::string address = AccountPageAddress("https://mc/x.asp", {"u1", "99", "D7"}, 40);
    const std::string prefix = "https://mc/x.asp?d=";
    ASSERT_EQ(address.rfind(prefix, 0), 0u);
    EXPECT_EQ(CEncrypt::Unprotect(address.substr(prefix.size())),
              "uid=u1;pin=99;dialerid=D7;urlid=40");

    test::RecordingBrowserView browser;
    OpenAccountPage(browser, {"u1", "99", "D7"}, "https://mc/x.asp", kTextMessagesPage, "Msgs", 500,
                    400);
    ASSERT_EQ(browser.opened.size(), 1u);
    EXPECT_EQ(browser.opened[0].title, "Msgs");
    EXPECT_EQ(browser.opened[0].placement.width, 500);
}

TEST(AccountPages, PromotionPlacementAndMissingAddress) {
    // The size text is x, y, width, height; an empty text gives position 0 and width 500.
    const BrowserPlacement p = PromotionPlacement("10,20,300,200");
    EXPECT_EQ(p.x, 10);
    EXPECT_EQ(p.y, 20);
    EXPECT_EQ(p.width, 300);
    EXPECT_EQ(p.height, 200);
    const BrowserPlacement missing = PromotionPlacement("");
    EXPECT_EQ(missing.x, 0);
    EXPECT_EQ(missing.width, 500);
    test::RecordingBrowserView browser;
    // An empty address opens nothing, whereas an empty size still opens the page.
    ShowPromotion(browser, "", "1,2,3,4", "t");
    EXPECT_TRUE(browser.opened.empty());
    ShowPromotion(browser, "http://p", "", "Promo");
    ASSERT_EQ(browser.opened.size(), 1u);
    EXPECT_EQ(browser.opened[0].address, "http://p");
}

}  // namespace
}  // namespace orvane::services
