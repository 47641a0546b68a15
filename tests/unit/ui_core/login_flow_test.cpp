/*
 * Drives the login dialog's logic against a temporary folder and a file-backed registry store. The
 * language files found in a skins folder decide whether a language step comes first. Confirm
 * validates the user ID and PIN and stores them into the shared settings, and the remember-me
 * choice is written to the settings key. Each test arranges files and settings, builds a fresh
 * flow with Flow(), and then calls Start and Confirm in the order the dialog would.
 */
#include "ui/core/login_flow.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/registry_store.h"
#include "support/temp_dir.h"

namespace orvane::ui {
namespace {

class LoginFlowTest : public ::testing::Test {
  protected:
    void AddLanguage(const std::string& file, const std::string& name) {
        // Writes a file shaped like a language file: the header line, then the display name after
        // a '#'.
        std::ofstream(tmp_.path() / "skins" / file) << "Orvane language\n#" << name << "\n";
    }
    void SetUp() override { std::filesystem::create_directories(tmp_.path() / "skins"); }

    // Each call builds a new flow from the current settings_, so tests change settings_ before
    // calling it; the final callback returns true for any string.
    LoginFlow Flow(bool change_of_user = false) {
        return LoginFlow({settings_, key_.get(), tmp_.path() / "program",
                          skin::FindLanguages(tmp_.path() / "skins"), "english.leg", change_of_user,
                          [](const std::string&) { return true; }});
    }
    platform::RegistryStore Store() {
        return platform::RegistryStore(platform::Hive::CurrentUser, tmp_.path() / "hkcu.reg");
    }

    test::TempDir tmp_;
    app::ClientSettings settings_;
    // Declared after tmp_, so the temporary folder exists when this initializer calls Store(); the
    // key is opened before SetUp runs.
    std::unique_ptr<app::CLoadReg> key_ =
        app::CLoadReg::OpenSettingsKey(Store(), app::kSettingsKeyPath, std::nullopt);
};

TEST_F(LoginFlowTest, OneLanguageGoesStraightToTheCredentials) {
    AddLanguage("english.leg", "English");
    LoginFlow flow = Flow();
    flow.Start();
    EXPECT_FALSE(flow.LanguageStep());
    EXPECT_EQ(flow.Confirm(0, "123", "9999", false), LoginFlow::Outcome::kConfirmed);
    EXPECT_EQ(settings_.userId, "123");
    EXPECT_EQ(settings_.pin, "9999");
}

TEST_F(LoginFlowTest, TwoLanguagesMakeTheFirstConfirmOnlySwitchTheLanguage) {
    AddLanguage("english.leg", "English");
    AddLanguage("german.leg", "Deutsch");
    LoginFlow flow = Flow();
    flow.Start();
    ASSERT_TRUE(flow.LanguageStep());
    EXPECT_EQ(flow.LanguageChoices().names.size(), 2u);
    // The first Confirm only applies language index 1 and keeps the credentials out of settings_;
    // only the second Confirm confirms.
    EXPECT_EQ(flow.Confirm(1, "123", "9999", false), LoginFlow::Outcome::kLanguageApplied);
    EXPECT_TRUE(settings_.userId.empty());
    EXPECT_FALSE(flow.LanguageStep());
    EXPECT_EQ(flow.Confirm(1, "123", "9999", false), LoginFlow::Outcome::kConfirmed);
}

TEST_F(LoginFlowTest, EmptyFieldsAreRefusedAndNothingIsStored) {
    settings_.md = 4957;
    LoginFlow flow = Flow();
    flow.Start();
    // The user ID is checked before the PIN. Neither refusal writes the UID value, even with md at
    // 4957 and remember set.
    EXPECT_EQ(flow.Confirm(0, "", "1", true), LoginFlow::Outcome::kUserIdEmpty);
    EXPECT_EQ(flow.Confirm(0, "12", "", true), LoginFlow::Outcome::kPinEmpty);
    EXPECT_FALSE(Store().queryValue(app::kSettingsKeyPath, "UID"));
}

TEST_F(LoginFlowTest, RememberMeIsStoredOnlyWithMd4957) {
    LoginFlow plain = Flow();
    // Without md set to 4957 the box is hidden, and a checked box stores nothing.
    EXPECT_FALSE(plain.RememberBoxShown(true));
    EXPECT_EQ(plain.Confirm(0, "123", "9999", true), LoginFlow::Outcome::kConfirmed);
    EXPECT_FALSE(Store().queryValue(app::kSettingsKeyPath, "UID"));
    EXPECT_FALSE(Store().queryValue(app::kSettingsKeyPath, "ChkBox"));

    settings_.md = 4957;
    LoginFlow enabled = Flow();
    EXPECT_TRUE(enabled.RememberBoxShown(true));
    EXPECT_FALSE(enabled.RememberBoxShown(false));
    EXPECT_EQ(enabled.Confirm(0, "123", "9999", true), LoginFlow::Outcome::kConfirmed);
    EXPECT_TRUE(settings_.credentialsStored);
    EXPECT_EQ(Store().queryValue(app::kSettingsKeyPath, "ChkBox"), platform::RegValue::dword(1));
    const auto uid = Store().queryValue(app::kSettingsKeyPath, "UID");
    ASSERT_TRUE(uid);
    EXPECT_NE(*uid, platform::RegValue::string(""));
    EXPECT_NE(*uid, platform::RegValue::string("123:9999"));  // never in clear

    // Confirming again with the box unchecked clears the stored UID to an empty string and sets
    // ChkBox to 0.
    EXPECT_EQ(enabled.Confirm(0, "123", "9999", false), LoginFlow::Outcome::kConfirmed);
    EXPECT_FALSE(settings_.credentialsStored);
    EXPECT_EQ(Store().queryValue(app::kSettingsKeyPath, "UID"), platform::RegValue::string(""));
    EXPECT_EQ(Store().queryValue(app::kSettingsKeyPath, "ChkBox"), platform::RegValue::dword(0));
}

TEST_F(LoginFlowTest, UserIdNamesTheContentFolderMovedUpBy64) {
    LoginFlow flow = Flow();
    flow.Confirm(0, "123", "9999", false);
    // Each character of "123" moved up by 64 gives "qrs".
    EXPECT_TRUE(std::filesystem::is_directory(tmp_.path() / "program/Data/Bin/Lib/qrs"));
    // An existing folder is no obstacle.
    EXPECT_EQ(flow.Confirm(0, "123", "9999", false), LoginFlow::Outcome::kConfirmed);
}

TEST_F(LoginFlowTest, ClosingEndsTheProgramOnlyAtStart) {
    EXPECT_EQ(Flow(false).CloseCode(), kLoginClosedAtStart);
    EXPECT_EQ(Flow(true).CloseCode(), kLoginClosedChangeOfUser);
}

}  // namespace
}  // namespace orvane::ui
