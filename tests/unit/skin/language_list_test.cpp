/*
 * Tests how language files are found and applied. ReadLanguageFileHead takes a display name from a
 * '#' at the start of line two. FindLanguages scans one or more folders into a LanguageList keyed
 * by number. FillLanguageList turns that list into drop-down names and a selected position.
 * ChangeLanguage maps a position back to an entry, loads it into CMessagesMap, updates the current
 * file name and calls a store callback. Each fixture test gets a fresh temporary folder, which
 * Write fills with files.
 */
#include "skin/language_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "skin/messages_map.h"
#include "support/temp_dir.h"

namespace orvane::skin {
namespace {

const std::string kBom = "\xEF\xBB\xBF";

// Builds a whole language file: kBom, a first line, the given line two, then a [PARAMETERS]
// section whose APP_NAME lets the ChangeLanguage test see which file was loaded.
std::string LanguageFile(const std::string& line_two, const std::string& app_name) {
    return kBom + "Orvane language\n" + line_two + "\n[PARAMETERS]\nAPP_NAME=" + app_name + "\n";
}

TEST(ReadLanguageFileHead, TakesTheNameFromLineTwo) {
    struct Case {
        const char* what;
        std::string bytes;
        bool lines_read;
        std::optional<std::string> name;
    };
    // Line two may end at LF, at CR LF or at the end of input. A missing '#' gives no name, while
    // a lone '#' gives an empty one. Fewer than two lines gives lines_read false. A 300-character
    // name is cut to 125. A broken byte sequence is replaced rather than refused, so lines_read
    // stays true.
    const Case cases[] = {
        {"name", kBom + "x\n#English\n", true, "English"},
        {"CR LF", kBom + "x\r\n#Deutsch\r\n[PARAMETERS]", true, "Deutsch"},
        {"no line feed after line 2", "x\n#Fran\u00e7ais", true, "Fran\u00e7ais"},
        {"no hash sign", "x\nEnglish\n", true, std::nullopt},
        {"empty line 2", "x\n\n", true, std::nullopt},
        {"hash sign alone", "x\n#\n", true, ""},
        {"one line only", "x\n", false, std::nullopt},
        {"no line feed at all", "#English", false, std::nullopt},
        {"empty file", "", false, std::nullopt},
        {"long name cut", "x\n#" + std::string(300, 'n') + "\n", true, std::string(125, 'n')},
        {"invalid UTF-8", "x\n#a\xC3(\n", true, "a\xEF\xBF\xBD("},
    };
    for (const Case& c : cases) {
        const LanguageFileHead head = ReadLanguageFileHead(c.bytes);
        EXPECT_EQ(head.lines_read, c.lines_read) << c.what;
        EXPECT_EQ(head.display_name, c.name) << c.what;
    }
}

class LanguageListTest : public ::testing::Test {
  protected:
    void Write(const std::string& name, const std::string& bytes) {
        test::writeFile(dir_.path() / name, bytes);
    }

    test::TempDir dir_;
};

// b.leg has no '#' name, so it is left out, yet it still uses up number 1: the list holds keys 0
// and 2, and nothing under 1.
TEST_F(LanguageListTest, FilesWithoutHashNameUseUpTheirNumber) {
    Write("a.leg", LanguageFile("#English", "Phone"));
    Write("b.leg", LanguageFile("Nameless", "x"));
    Write("c.leg", LanguageFile("#Deutsch", "Telefon"));
    const LanguageList list = FindLanguages(dir_.path());
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list.at(0).display_name, "English");
    EXPECT_EQ(list.at(0).file_name, "a.leg");
    EXPECT_EQ(list.at(2).display_name, "Deutsch");
    EXPECT_EQ(list.at(2).file_name, "c.leg");
    EXPECT_EQ(list.count(1), 0u);
}

// Skipped files take no number, so a.leg, c.LEG and f.leg get 0, 1 and 2. c.LEG shows that the
// extension check ignores case. The one-line b.leg, d.txt, the file named only ".leg" and the
// directory e.leg are all passed over.
TEST_F(LanguageListTest, UnreadableOrShortFilesAndOtherFilesAreSkippedWithoutANumber) {
    Write("a.leg", LanguageFile("#English", "Phone"));
    Write("b.leg", "only one line\n");
    Write("c.LEG", LanguageFile("#Upper", "x"));
    Write("d.txt", LanguageFile("#Text", "x"));
    Write(".leg", LanguageFile("#Hidden", "x"));
    std::filesystem::create_directory(dir_.path() / "e.leg");
    Write("f.leg", LanguageFile("#Deutsch", "Telefon"));
    const LanguageList list = FindLanguages(dir_.path());
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list.at(0).file_name, "a.leg");
    EXPECT_EQ(list.at(1).file_name, "c.LEG");
    EXPECT_EQ(list.at(2).file_name, "f.leg");
}

TEST_F(LanguageListTest, MissingFolderGivesAnEmptyList) {
    EXPECT_TRUE(FindLanguages(dir_.path() / "none").empty());
    // With nothing to choose from, selected is -1 rather than 0.
    const LanguageChoices choices = FillLanguageList({}, "language.leg");
    EXPECT_TRUE(choices.names.empty());
    EXPECT_EQ(choices.selected, -1);
}

// Both folders hold language.leg, and only the user copy is listed, with its folder recorded.
// german.leg exists only in the installed folder and lands at number 0.
TEST_F(LanguageListTest, UserFolderComesBeforeTheInstalledOne) {
    std::filesystem::create_directory(dir_.path() / "user");
    std::filesystem::create_directory(dir_.path() / "installed");
    Write("user/language.leg", LanguageFile("#Mine", "x"));
    Write("installed/language.leg", LanguageFile("#Shipped", "x"));
    Write("installed/german.leg", LanguageFile("#Deutsch", "x"));
    const LanguageList list = FindLanguages({dir_.path() / "user", dir_.path() / "installed"});
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list.at(0).file_name, "german.leg");
    EXPECT_EQ(list.at(0).folder, dir_.path() / "installed");
    EXPECT_EQ(list.at(1).display_name, "Mine");
    EXPECT_EQ(list.at(1).folder, dir_.path() / "user");
}

TEST(FillLanguageList, SelectsTheCurrentFileOrTheFirstEntry) {
    // Keys have a gap (0, 2, 3) and two entries share a file name. Drop-down positions run 0 to 2
    // in map order, not by key.
    const LanguageList list = {{0, {"English", "language.leg", "/s"}},
                               {2, {"Deutsch", "german.leg", "/s"}},
                               {3, {"Deutsch 2", "german.leg", "/s"}}};
    struct Case {
        std::string current;
        int selected;
    };
    // "german.leg" selects position 1, the first entry with that file. Matching is case-sensitive,
    // so "GERMAN.LEG" falls back to position 0, as does an empty name.
    for (const Case& c :
         {Case{"german.leg", 1}, Case{"language.leg", 0}, Case{"GERMAN.LEG", 0}, Case{"", 0}}) {
        const LanguageChoices choices = FillLanguageList(list, c.current);
        EXPECT_EQ(choices.names, (std::vector<std::string>{"English", "Deutsch", "Deutsch 2"}));
        EXPECT_EQ(choices.selected, c.selected) << c.current;
    }
}

TEST_F(LanguageListTest, ChangeLanguageLoadsMakesCurrentAndStores) {
    Write("a.leg", LanguageFile("#English", "Phone"));
    Write("b.leg", LanguageFile("Nameless", "x"));
    Write("c.leg", LanguageFile("#Deutsch", "Telefon"));
    const LanguageList list = FindLanguages(dir_.path());
    std::string current = "a.leg";
    std::vector<std::string> stored;
    const StoreLanguage store = [&](const std::string& name) {
        stored.push_back(name);
        return true;
    };
    // Position 1 of the drop-down list is the entry numbered 2, past the gap.
    EXPECT_EQ(ChangeLanguage(list, 1, current, store), LanguageChange::kApplied);
    EXPECT_EQ(current, "c.leg");
    EXPECT_EQ(stored, std::vector<std::string>{"c.leg"});
    EXPECT_EQ(CMessagesMap::Instance().GetText("APP_NAME"), "Telefon");

    // A position below zero, or at or past the number of entries, returns kNotApplied, leaves
    // current untouched and never calls store.
    for (int position : {-1, 2, 100}) {
        EXPECT_EQ(ChangeLanguage(list, position, current, store), LanguageChange::kNotApplied);
    }
    EXPECT_EQ(current, "c.leg");
    EXPECT_EQ(stored.size(), 1u);

    // A store that fails still loads the file and switches current; only the result,
    // kAppliedNotStored, reports the failure.
    const StoreLanguage failing = [](const std::string&) { return false; };
    EXPECT_EQ(ChangeLanguage(list, 0, current, failing), LanguageChange::kAppliedNotStored);
    EXPECT_EQ(current, "a.leg");
    EXPECT_EQ(CMessagesMap::Instance().GetText("APP_NAME"), "Phone");
}

}  // namespace
}  // namespace orvane::skin
