/*
 * Checks that choosing a language from the skin's list stores its file name in the settings key
 * and loads that language's texts.
 */
#include "app/language_setting.h"

#include <gtest/gtest.h>

#include "settings_fixture.h"
#include "skin/language_list.h"
#include "skin/messages_map.h"

using namespace orvane;

namespace {

class LanguageSettingTest : public ::testing::Test, protected test::SettingsKeyFixture {};

}  // namespace

TEST_F(LanguageSettingTest, ChangingTheLanguageStoresItAndLoadsItsTexts) {
    auto key = open();
    // A fresh key without a stored name falls back to language.leg.
    EXPECT_EQ(app::LoadLanguageFileName(*key), "language.leg");
    const auto skins = std::filesystem::path(ORVANE_SOURCE_DIR) / "assets/skins";
    const skin::LanguageList list = skin::FindLanguages(skins);
    std::string current = app::LoadLanguageFileName(*key);
    const auto names = skin::FillLanguageList(list, current).names;
    const auto found = std::find(names.begin(), names.end(), "Deutsch");
    ASSERT_NE(found, names.end());
    const int german = static_cast<int>(found - names.begin());
    // The callback stores the name, and ChangeLanguage writes the chosen file name into current.
    const auto result = skin::ChangeLanguage(list, german, current, [&](const std::string& name) {
        return app::StoreLanguageFileName(*key, name);
    });
    EXPECT_EQ(result, skin::LanguageChange::kApplied);
    EXPECT_EQ(current, "german.leg");
    EXPECT_EQ(app::LoadLanguageFileName(*key), "german.leg");
    // The messages singleton must now hold texts from the chosen file.
    EXPECT_FALSE(skin::CMessagesMap::Instance().GetText("LOGIN_BUTTON_CANCEL").empty());
}
