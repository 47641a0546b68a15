/*
 * Checks ParseLanguageFile, which turns the bytes of a language file into one text per entry of
 * the fixed key table. It also checks LoadLanguageFile, which parses a file found in a folder and
 * stores every key's text in the CMessagesMap singleton. A file starts with a UTF-8 byte order
 * mark, and its entries are key=text lines after a line starting with [PARAMETERS] and before the
 * next line starting with a bracket. Parsed texts are read through TextOf, which looks a key up in
 * the table, and loaded ones through GetText.
 */
#include "skin/language_file.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "skin/messages_map.h"
#include "support/temp_dir.h"

namespace orvane::skin {
namespace {

// The three-byte UTF-8 byte order mark; kHead adds a title line, a display-name line and the
// section header, so entries can follow directly.
const std::string kBom = "\xEF\xBB\xBF";
const std::string kHead = kBom + "Orvane language file\n#English\n[PARAMETERS]\n";

// Fails the test on a key outside the table and returns an empty text instead of indexing past the
// end.
std::string TextOf(const LanguageTexts& texts, std::string_view key) {
    const std::size_t index = LanguageKeyIndex(key);
    EXPECT_LT(index, kLanguageKeyCount) << key;
    return index < kLanguageKeyCount ? texts[index] : std::string();
}

TEST(LanguageKeys, HoldTheFullKeySetInTableOrder) {
    // 268 keys, none twice; LanguageKeyIndex returns kLanguageKeyCount for any key it does not
    // hold, including a key in the wrong case.
    EXPECT_EQ(kLanguageKeyCount, 268u);
    EXPECT_EQ(kLanguageKeys.front(), "AUDIO_CARDS_LABEL");
    EXPECT_EQ(kLanguageKeys[16], "ONLINE_STATUS_LABEL");
    EXPECT_EQ(kLanguageKeys[23], "MENU1_1");
    EXPECT_EQ(kLanguageKeys[52], "MENU3_10");
    EXPECT_EQ(kLanguageKeys[264], "TEXT_TOO_LONG");
    EXPECT_EQ(kLanguageKeys[265], "HOME_PHONE_EMPTY");
    EXPECT_EQ(kLanguageKeys[266], "IDS_VPN_PORT_ZERO");
    EXPECT_EQ(kLanguageKeys.back(), "BUTTON_CALL_LOG");
    EXPECT_EQ(LanguageKeyIndex("BUTTON_#"), 64u);
    EXPECT_EQ(LanguageKeyIndex("app_name"), kLanguageKeyCount);
    std::set<std::string_view> distinct(kLanguageKeys.begin(), kLanguageKeys.end());
    EXPECT_EQ(distinct.size(), kLanguageKeyCount);
}

TEST(ParseLanguageFile, ReadsEntriesOfTheParameterSection) {
    struct Case {
        const char* what;
        std::string file;
        const char* key;
        std::string text;
    };
    // The key runs from the first character that is not '=' to the next '=', and the text runs to
    // the following '=' or the line end. A CR before the LF is dropped, a blank before '=' stays
    // in the key, a zero byte ends the line, and bytes that are not UTF-8 become U+FFFD. A later
    // line for a key replaces the earlier text, even with nothing.
    const Case cases[] = {
        {"plain entry", kHead + "APP_NAME=Phone\n", "APP_NAME", "Phone"},
        {"CR LF line end", kHead + "APP_NAME=Phone\r\n", "APP_NAME", "Phone"},
        {"last line without line feed", kHead + "APP_NAME=Phone", "APP_NAME", "Phone"},
        {"second equals sign ends the text", kHead + "ABOUT_LINE1=a=b\n", "ABOUT_LINE1", "a"},
        {"blank before equals is part of the key", kHead + "ABOUT_LINE2 =x\n", "ABOUT_LINE2", ""},
        {"blanks belong to the text", kHead + "APP_NAME= My Phone \n", "APP_NAME", " My Phone "},
        {"leading separators skipped", kHead + "==APP_NAME==Phone\n", "APP_NAME", "Phone"},
        {"comment line", kHead + "#APP_NAME=Phone\n", "APP_NAME", ""},
        {"keys are case-sensitive", kHead + "app_name=Phone\n", "APP_NAME", ""},
        {"later line wins", kHead + "APP_NAME=One\nAPP_NAME=Two\n", "APP_NAME", "Two"},
        {"known key without text", kHead + "APP_NAME=One\nAPP_NAME=\n", "APP_NAME", ""},
        {"known key without equals", kHead + "APP_NAME=One\nAPP_NAME\n", "APP_NAME", ""},
        {"header with more after it", kBom + "x\n#E\n[PARAMETERS] v2\nAPP_NAME=P\n", "APP_NAME",
         "P"},
        {"header as the first line", kBom + "[PARAMETERS]\nAPP_NAME=P\n", "APP_NAME", "P"},
        {"entry before the header", kBom + "x\nAPP_NAME=P\n[PARAMETERS]\n", "APP_NAME", ""},
        {"no header", kBom + "x\n#English\nAPP_NAME=P\n", "APP_NAME", ""},
        {"header not at line start", kBom + "x\n [PARAMETERS]\nAPP_NAME=P\n", "APP_NAME", ""},
        {"key with special characters", kHead + "BUTTON_#=Hash\n", "BUTTON_#", "Hash"},
        {"added phone book key", kHead + "HOME_PHONE_EMPTY=Enter a number\n", "HOME_PHONE_EMPTY",
         "Enter a number"},
        {"zero byte ends the line", kHead + std::string("APP_NAME=Ph\0one\n", 16), "APP_NAME",
         "Ph"},
        {"invalid UTF-8 replaced", kHead + "APP_NAME=a\xFFz\n", "APP_NAME", "a\xEF\xBF\xBDz"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TextOf(ParseLanguageFile(c.file), c.key), c.text) << c.what;
    }
}

TEST(ParseLanguageFile, SectionEndsAtALineStartingWithABracket) {
    // The [END] line closes the section, so BUTTON_CALL after it is not read.
    const auto texts = ParseLanguageFile(kBom + "line 1\n[PARAMETERS]\nAPP_NAME=Phone\n[END]\n" +
                                         "BUTTON_CALL=Call\n");
    EXPECT_EQ(TextOf(texts, "APP_NAME"), "Phone");
    EXPECT_EQ(TextOf(texts, "BUTTON_CALL"), "");
}

TEST(ParseLanguageFile, WithoutByteOrderMarkLosesTheFirstThreeCharacters) {
    // Three bytes are dropped from the start even when they are not a byte order mark; here only
    // part of the title line is lost.
    const auto texts = ParseLanguageFile("Orvane\n#English\n[PARAMETERS]\nAPP_NAME=Phone\n");
    EXPECT_EQ(TextOf(texts, "APP_NAME"), "Phone");
    // When line 1 is the header, the header is lost and with it every entry.
    EXPECT_EQ(TextOf(ParseLanguageFile("[PARAMETERS]\nAPP_NAME=Phone\n"), "APP_NAME"), "");
}

TEST(ParseLanguageFile, CutsLongTextsAt199Characters) {
    const std::string euros(300, 'x');
    std::string multibyte;
    for (int i = 0; i < 300; ++i) {
        multibyte += "\u20ac";
    }
    const auto ascii = ParseLanguageFile(kHead + "APP_NAME=" + euros + "\n");
    // The limit counts characters, not bytes: 199 ASCII characters are 199 bytes, while 199 euro
    // signs of three bytes each are 597.
    EXPECT_EQ(TextOf(ascii, "APP_NAME"), std::string(199, 'x'));
    const auto wide = ParseLanguageFile(kHead + "APP_NAME=" + multibyte + "\n");
    EXPECT_EQ(TextOf(wide, "APP_NAME"), multibyte.substr(0, 199 * 3));
}

TEST(ParseLanguageFile, SurvivesBadFiles) {
    std::string garbage;
    for (int i = 0; i < 100000; ++i) {
        // A fixed formula gives the same 100000 mixed bytes on every run.
        garbage.push_back(static_cast<char>((i * 7919 + 13) % 256));
    }
    const std::string cases[] = {
        "",
        "\xEF\xBB",
        kBom,
        kHead,
        garbage,
        kHead + garbage,
        kHead + std::string(1 << 20, 'A') + "\nAPP_NAME=Phone\n",
        kHead + std::string(1 << 20, '=') + "APP_NAME=Phone\n",
        kHead + std::string(1 << 20, '\r'),
        kHead + std::string(1 << 20, '\x80'),
    };
    // Every case must return and keep each text within kMaxLanguageTextChars characters of at most
    // four UTF-8 bytes each.
    for (const std::string& file : cases) {
        const auto texts = ParseLanguageFile(file);
        for (const auto& text : texts) {
            EXPECT_LE(text.size(), kMaxLanguageTextChars * 4);
        }
    }
    // A megabyte-long line of letters, or of leading '=' signs, does not stop the parser from
    // reading the entry after it.
    EXPECT_EQ(TextOf(ParseLanguageFile(cases[6]), "APP_NAME"), "Phone");
    EXPECT_EQ(TextOf(ParseLanguageFile(cases[7]), "APP_NAME"), "Phone");
}

class LoadLanguageFileTest : public ::testing::Test {
  protected:
    void Write(const std::string& name, const std::string& bytes) {
        test::writeFile(dir_.path() / name, bytes);
    }
    // Reads from the process-wide map, so each load in these tests overwrites what the one before
    // stored.
    static std::string Text(const char* key) { return CMessagesMap::Instance().GetText(key); }

    test::TempDir dir_;
};

TEST_F(LoadLanguageFileTest, ReplacesEveryKeySoNothingOfTheOldLanguageSurvives) {
    Write("a.leg", kHead + "APP_NAME=Phone\nNEW_VM=New voice mail\n");
    Write("b.leg", kHead + "APP_NAME=Telefon\n");
    ASSERT_TRUE(LoadLanguageFile(dir_.path(), "a.leg"));
    EXPECT_EQ(Text("NEW_VM"), "New voice mail");
    ASSERT_TRUE(LoadLanguageFile(dir_.path(), "b.leg"));
    EXPECT_EQ(Text("APP_NAME"), "Telefon");
    // Keys the new file lacks are stored empty rather than kept from the old language.
    EXPECT_EQ(Text("NEW_VM"), "");
}

TEST_F(LoadLanguageFileTest, MissingOrUnsafeFilesLeaveEveryKeyEmptyAndStillSucceed) {
    Write("a.leg", kHead + "APP_NAME=Phone\n");
    std::filesystem::create_directory(dir_.path() / "folder.leg");
    std::filesystem::create_directory(dir_.path() / "sub");
    Write("sub/x.leg", kHead + "APP_NAME=Phone\n");
    // Each name first reloads a.leg, so the emptied APP_NAME proves the bad load cleared it. A
    // missing file, a folder, an empty name, a path into a subfolder and a path out of the folder
    // all count as no file, yet still return true.
    for (const char* name : {"missing.leg", "folder.leg", "", "sub/x.leg", "../a.leg", ".."}) {
        ASSERT_TRUE(LoadLanguageFile(dir_.path(), "a.leg"));
        ASSERT_EQ(Text("APP_NAME"), "Phone");
        EXPECT_TRUE(LoadLanguageFile(dir_.path(), name)) << name;
        EXPECT_EQ(Text("APP_NAME"), "") << name;
    }
    // Only an empty folder path makes the load return false.
    EXPECT_FALSE(LoadLanguageFile("", "a.leg"));
}

TEST_F(LoadLanguageFileTest, TakesTheFileFromTheFirstFolderThatHoldsIt) {
    std::filesystem::create_directory(dir_.path() / "user");
    std::filesystem::create_directory(dir_.path() / "installed");
    Write("user/mine.leg", kHead + "APP_NAME=User\n");
    Write("installed/mine.leg", kHead + "APP_NAME=Installed\n");
    Write("installed/language.leg", kHead + "APP_NAME=Default\n");
    const std::vector<std::filesystem::path> folders = {dir_.path() / "user",
                                                        dir_.path() / "installed"};
    struct Case {
        const char* file;
        const char* app_name;
    };
    for (const Case& c :
         {Case{"mine.leg", "User"}, Case{"language.leg", "Default"}, Case{"missing.leg", ""}}) {
        EXPECT_TRUE(LoadLanguageFile(folders, c.file));
        EXPECT_EQ(Text("APP_NAME"), c.app_name) << c.file;
    }
    EXPECT_FALSE(LoadLanguageFile(std::vector<std::filesystem::path>{}, "mine.leg"));
}

TEST_F(LoadLanguageFileTest, KeysOutsideTheKeySetAreNotStored) {
    // Only keys of the table are stored, so GetText returns an empty text for any other key.
    Write("a.leg", kHead + "NOT_A_LANGUAGE_KEY=Text\n");
    ASSERT_TRUE(LoadLanguageFile(dir_.path(), "a.leg"));
    EXPECT_EQ(Text("NOT_A_LANGUAGE_KEY"), "");
}

}  // namespace
}  // namespace orvane::skin
