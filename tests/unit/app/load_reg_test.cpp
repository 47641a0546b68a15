/*
 * Tests CLoadReg against a private registry file: key creation, the one-time import of installer
 * defaults, and how numbers and texts are read and written.
 */
#include "app/load_reg.h"

#include <gtest/gtest.h>

#include "settings_fixture.h"

using namespace orvane::app;
using orvane::platform::RegValue;

namespace {

class LoadRegTest : public ::testing::Test, protected orvane::test::SettingsKeyFixture {};

}  // namespace

TEST_F(LoadRegTest, EmptyPathOpensNothing) {
    // An empty path gives null rather than a key.
    EXPECT_EQ(CLoadReg::OpenSettingsKey(store(), "", std::nullopt), nullptr);
}

TEST_F(LoadRegTest, MissingKeyIsCreatedEmptyWithoutDefaults) {
    auto key = open();
    ASSERT_NE(key, nullptr);
    EXPECT_TRUE(key->IsOpen());
    uint32_t value = 0;
    EXPECT_FALSE(key->ReadDword("IsMultipleInstances", value));
}

// defaults.reg is read only while creating the key, so a reopen does not overwrite the LocalPort
// written in between.
TEST_F(LoadRegTest, InstallerDefaultsAreImportedOnlyWhenTheKeyIsCreated) {
    const auto defaults = std::filesystem::path(ORVANE_SOURCE_DIR) / "assets/defaults.reg";
    auto key = open(defaults);
    uint32_t value = 99;
    ASSERT_TRUE(key->ReadDword("IsMultipleInstances", value));
    EXPECT_EQ(value, 0u);
    ASSERT_TRUE(key->ReadDword("MD", value));
    EXPECT_EQ(value, 4957u);
    ASSERT_TRUE(key->WriteDword("LocalPort", 6000));
    auto again = open(defaults);
    ASSERT_TRUE(again->ReadDword("LocalPort", value));
    EXPECT_EQ(value, 6000u);
}

// Binary values read little-endian: {0x34, 0x12} is 0x1234 = 4660, and a single byte stands alone.
// Bytes past the fourth are dropped, so {1,0,0,0,0xff,0xff} reads as 1.
TEST_F(LoadRegTest, NumbersAreTheLittleEndianSumOfAnyStoredBytes) {
    auto key = open();
    ASSERT_TRUE(store().setValue(kSettingsKeyPath, "bin", RegValue::binary({0x34, 0x12})));
    ASSERT_TRUE(store().setValue(kSettingsKeyPath, "one", RegValue::binary({0x07})));
    ASSERT_TRUE(
        store().setValue(kSettingsKeyPath, "wide", RegValue::binary({1, 0, 0, 0, 0xff, 0xff})));
    ASSERT_TRUE(key->WriteDword("dw", 0xdeadbeef));
    const struct {
        const char* name;
        uint32_t expected;
    } cases[] = {{"bin", 4660}, {"one", 7}, {"wide", 1}, {"dw", 0xdeadbeef}};
    for (const auto& c : cases) {
        uint32_t value = 0;
        ASSERT_TRUE(key->ReadDword(c.name, value)) << c.name;
        EXPECT_EQ(value, c.expected) << c.name;
    }
}

TEST_F(LoadRegTest, TextsOver255CharactersAreNotRead) {
    auto key = open();
    const std::string longest(255, 'a');
    ASSERT_TRUE(key->WriteString("ok", longest));
    // 256 characters, one past the limit, still store but fail to read.
    ASSERT_TRUE(key->WriteString("long", longest + "b"));
    std::string text;
    ASSERT_TRUE(key->ReadString("ok", text));
    EXPECT_EQ(text, longest);
    text = "unchanged";
    // A failed read leaves the output string untouched.
    EXPECT_FALSE(key->ReadString("long", text));
    EXPECT_EQ(text, "unchanged");
}

TEST_F(LoadRegTest, TextsAreStoredAsWideCharactersWithTheirTerminator) {
    auto key = open();
    ASSERT_TRUE(key->WriteString("AudioDevice", "Büro"));
    auto stored = store().queryValue(kSettingsKeyPath, "AudioDevice");
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->type, orvane::platform::REG_SZ);
    // Büro is four UTF-16 units plus the terminator, two bytes each: (4 + 1) × 2 = 10.
    EXPECT_EQ(stored->data.size(), (4u + 1) * 2);
    std::string text;
    ASSERT_TRUE(key->ReadString("AudioDevice", text));
    EXPECT_EQ(text, "Büro");
}

TEST_F(LoadRegTest, AnUnwritableRegistryGivesNoKey) {
    // A file under a nonexistent /proc directory cannot be created, so opening the key fails and
    // gives null.
    orvane::platform::RegistryStore blocked(orvane::platform::Hive::CurrentUser,
                                            "/proc/orvane-no-such/registry/h.reg");
    EXPECT_EQ(CLoadReg::OpenSettingsKey(std::move(blocked), kSettingsKeyPath, std::nullopt),
              nullptr);
}
