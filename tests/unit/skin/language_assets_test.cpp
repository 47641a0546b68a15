// The language files shipped with the program supply a real text for every key.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "skin/language_file.h"
#include "skin/language_list.h"
#include "support/temp_dir.h"

namespace orvane::skin {
namespace {

// Reads the files where they sit in the source tree, under the folder given by ORVANE_SOURCE_DIR.
const std::filesystem::path kSkins = std::filesystem::path(ORVANE_SOURCE_DIR) / "assets/skins";

TEST(ShippedLanguages, EveryFileSuppliesEveryKey) {
    struct Case {
        const char* file;
        const char* display_name;
    };
    for (const Case& c : {Case{"language.leg", "English"}, Case{"german.leg", "Deutsch"}}) {
        const std::string bytes = test::readFile(kSkins / c.file);
        // The parser drops the first three bytes as the byte order mark, so a shipped file without
        // it would lose its start.
        ASSERT_TRUE(bytes.starts_with("\xEF\xBB\xBF")) << c.file;
        EXPECT_EQ(ReadLanguageFileHead(bytes).display_name, c.display_name);
        const LanguageTexts texts = ParseLanguageFile(bytes);
        for (std::size_t i = 0; i < kLanguageKeyCount; ++i) {
            EXPECT_FALSE(texts[i].empty()) << c.file << ": " << kLanguageKeys[i];
        }
    }
}

TEST(ShippedLanguages, AreListedWithTheDefaultFile) {
    const LanguageList list = FindLanguages(kSkins);
    // With the default file asked for, the selected index must point at the English entry, and at
    // least both shipped languages must be listed.
    const LanguageChoices choices = FillLanguageList(list, std::string(kDefaultLanguageFile));
    ASSERT_GE(choices.names.size(), 2u);
    EXPECT_EQ(choices.names[static_cast<std::size_t>(choices.selected)], "English");
}

}  // namespace
}  // namespace orvane::skin
