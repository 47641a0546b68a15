/*
 * Checks how Folders::forProgram lays out skin, data, config, state and temp folders from the
 * program directory and an injected environment lookup. An unpacked directory on its own runs
 * portable, keeping skins and data beside the program; a bin directory whose parent holds
 * share/orvane/skins runs installed, reading assets from that prefix and user files from XDG
 * variables, with HOME as the fallback. It also checks skin lookup order and private directory
 * creation.
 */
#include "platform/folders.h"

#include <gtest/gtest.h>

#include <map>

#include "support/temp_dir.h"

namespace fs = std::filesystem;
using orvane::platform::Folders;

namespace {

// The map is copied into the lambda so the lookup outlives the caller's argument; a name not in it
// reads as unset, not as empty.
Folders::Environment fakeEnvironment(std::map<std::string, std::string> values) {
    return [values](const std::string& name) -> std::optional<std::string> {
        auto it = values.find(name);
        if (it == values.end()) {
            return std::nullopt;
        }
        return it->second;
    };
}

}  // namespace

TEST(Folders, PortableModeKeepsFilesBesideTheProgram) {
    orvane::test::TempDir tmp;
    const fs::path program = tmp.path() / "unpacked";
    fs::create_directories(program);
    Folders f = Folders::forProgram(program, fakeEnvironment({{"HOME", "/home/u"}}));
    EXPECT_TRUE(f.portable());
    EXPECT_EQ(f.userSkinDir(), program / "skins");
    EXPECT_EQ(f.installedSkinDir(), program / "skins");
    EXPECT_EQ(f.dataDir(), program / "data");
    // Even in portable mode, config and state follow HOME's .config and .local/state.
    EXPECT_EQ(f.configDir(), fs::path("/home/u/.config/orvane"));
    EXPECT_EQ(f.stateDir(), fs::path("/home/u/.local/state/orvane"));
}

TEST(Folders, InstalledModeWritesToXdgFolders) {
    orvane::test::TempDir tmp;
    const fs::path prefix = tmp.path() / "usr";
    fs::create_directories(prefix / "bin");
    fs::create_directories(prefix / "share/orvane/skins");
    Folders f = Folders::forProgram(prefix / "bin", fakeEnvironment({{"HOME", "/home/u"},
                                                                     {"XDG_DATA_HOME", "/d"},
                                                                     {"XDG_CACHE_HOME", "/c"},
                                                                     {"XDG_CONFIG_HOME", "/cfg"}}));
    EXPECT_FALSE(f.portable());
    EXPECT_EQ(f.assetsDir(), prefix / "share/orvane");
    EXPECT_EQ(f.installedSkinDir(), prefix / "share/orvane/skins");
    EXPECT_EQ(f.userSkinDir(), fs::path("/d/orvane/skins"));
    EXPECT_EQ(f.dataDir(), fs::path("/d/orvane/data"));
    EXPECT_EQ(f.tempDir(), fs::path("/c/orvane/tmp"));
    EXPECT_EQ(f.configDir(), fs::path("/cfg/orvane"));
}

TEST(Folders, RelativeXdgValuesAreIgnored) {
    // "/opt/x" need not exist here; "rel" is not absolute, so configDir falls back to
    // HOME/.config/orvane as if the variable were unset.
    Folders f = Folders::forProgram("/opt/x",
                                    fakeEnvironment({{"HOME", "/h"}, {"XDG_CONFIG_HOME", "rel"}}));
    EXPECT_EQ(f.configDir(), fs::path("/h/.config/orvane"));
}

TEST(Folders, SkinFileLookupPrefersTheUsersCopy) {
    orvane::test::TempDir tmp;
    const fs::path prefix = tmp.path() / "usr";
    fs::create_directories(prefix / "bin");
    fs::create_directories(prefix / "share/orvane/skins");
    const fs::path data = tmp.path() / "data";
    Folders f = Folders::forProgram(prefix / "bin", fakeEnvironment({{"XDG_DATA_HOME", data}}));
    // Until the user's folder holds the file, lookup returns the installed copy.
    EXPECT_EQ(f.findSkinFile("skin.ini"), prefix / "share/orvane/skins/skin.ini");
    fs::create_directories(f.userSkinDir());
    orvane::test::writeFile(f.userSkinDir() / "skin.ini", "x");
    EXPECT_EQ(f.findSkinFile("skin.ini"), f.userSkinDir() / "skin.ini");
}

TEST(Folders, PrivateDirectoriesAreCreatedWithMode0700) {
    orvane::test::TempDir tmp;
    const fs::path dir = tmp.path() / "a/b";
    ASSERT_TRUE(orvane::platform::ensurePrivateDirectory(dir));
    // Both levels of a/b are made; the mask keeps only permission bits, which must be owner read,
    // write and search, 0700.
    EXPECT_EQ(fs::status(dir).permissions() & fs::perms::all, fs::perms::owner_all);
}
