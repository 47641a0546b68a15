/*
 * Checks how SkinFiles finds skin definition files in an installed layout whose share folder holds
 * a packed skin.sk container. With the container present, found files are unpacked under the
 * folders' temp directory and removed together with their folder when the SkinFiles object is
 * destroyed. A plain file in the user's skin folder takes precedence, and without the container
 * the installed skin folder is used. The fixture builds the layout inside a TempDir.
 */
#include "console/skin_files.h"

#include <gtest/gtest.h>

#include <fstream>

#include "skin/skin_container.h"
#include "support/temp_dir.h"

namespace orvane::console {
namespace {

namespace fs = std::filesystem;

class SkinFilesTest : public ::testing::Test {
  protected:
    // An installed layout: <prefix>/bin beside <prefix>/share/orvane/skins/skin.sk.
    void SetUp() override {
        fs::create_directories(dir_.path() / "prefix/bin");
        fs::create_directories(dir_.path() / "prefix/share/orvane/skins");
        const auto container = skin::PackSkinContainer(
            {{"skin.ini", "[BROWSEINFO]\nxml_url=http://example.test/xml\n"},
             {"settings_skin.ini", "[SIPPROXY]\nbasehost=sip\n"}});
        // Packing has to succeed before the container is dereferenced and written out as skin.sk.
        ASSERT_TRUE(container);
        std::ofstream(dir_.path() / "prefix/share/orvane/skins/skin.sk", std::ios::binary)
            << *container;
    }
    // Folders are derived from the program's bin folder, with an environment lookup that answers
    // only HOME, so the user folders land inside the temp directory too.
    platform::Folders Folders() const {
        const std::string home = (dir_.path() / "home").string();
        return platform::Folders::forProgram(
            dir_.path() / "prefix/bin",
            [home](const std::string& name) -> std::optional<std::string> {
                if (name == "HOME") {
                    return home;
                }
                return std::nullopt;
            });
    }

    test::TempDir dir_;
};

TEST_F(SkinFilesTest, DefinitionFilesComeOutOfTheInstalledContainerAndGoAgain) {
    const platform::Folders folders = Folders();
    // Declared outside the block so its path can still be checked after the SkinFiles destructor
    // has run.
    fs::path unpacked;
    {
        const SkinFiles files(folders);
        unpacked = files.Find("skin.ini");
        EXPECT_TRUE(unpacked.string().starts_with(folders.tempDir().string())) << unpacked;
        EXPECT_NE(test::readFile(unpacked).find("xml_url=http://example.test/xml"),
                  std::string::npos);
        EXPECT_TRUE(fs::exists(files.Find("settings_skin.ini")));
    }
    // Both the unpacked file and the folder that held it are gone once files is out of scope.
    EXPECT_FALSE(fs::exists(unpacked));
    EXPECT_FALSE(fs::exists(unpacked.parent_path()));
}

TEST_F(SkinFilesTest, PlainDefinitionFilesOfTheUsersSkinFolderWin) {
    const platform::Folders folders = Folders();
    // userSkinDir follows from the HOME lookup, so it lies inside the temp directory.
    fs::create_directories(folders.userSkinDir());
    std::ofstream(folders.userSkinDir() / "skin.ini") << "[BROWSEINFO]\nxml_url=mine\n";
    const SkinFiles files(folders);
    EXPECT_EQ(files.Find("skin.ini"), folders.userSkinDir() / "skin.ini");
}

TEST_F(SkinFilesTest, NoContainerLeavesTheUsualLookup) {
    // With the container removed, Find gives the path in the installed skin folder even though
    // SetUp never wrote a skin.ini there.
    fs::remove(dir_.path() / "prefix/share/orvane/skins/skin.sk");
    const platform::Folders folders = Folders();
    const SkinFiles files(folders);
    EXPECT_EQ(files.Find("skin.ini"), folders.installedSkinDir() / "skin.ini");
}

}  // namespace
}  // namespace orvane::console
