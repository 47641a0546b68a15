/*
 * Checks the built default skin container, and skips when it has not been built. It unpacks the
 * container into a temporary folder. For each dialog definition, it loads the mask and the four
 * face images and requires one shared size. Every button, label, trackbar and control rect must
 * lie inside that size, and trackbar thumb files must exist. It then checks a few fixed values and
 * that extra files are present.
 */
#include <gtest/gtest.h>

#include <QImage>

#include "skin/skin_container.h"
#include "skin/skin_definition.h"
#include "skin/widgets/skin_images.h"
#include "skin_fixture.h"

using namespace orvane;
using namespace orvane::test;

namespace {

const std::filesystem::path kContainer =
    std::filesystem::path(ORVANE_BINARY_DIR) / "bin" / "skins" / "skin.sk";

// Right and bottom may equal the width and height, so a control ending exactly at the window edge
// counts as inside.
bool Inside(const skin::SkinRect& r, const QSize& size) {
    return r.left >= 0 && r.top >= 0 && r.right <= size.width() && r.bottom <= size.height();
}

}  // namespace

// Every definition file of the default skin names images that load, share one size, and
// places every control inside the window.
TEST(DefaultSkinFiles, EveryDialogLoadsAndItsControlsLieInsideTheWindow) {
    SkinTestApp();
    if (!std::filesystem::exists(kContainer)) {
        GTEST_SKIP() << "the default skin has not been built: " << kContainer;
    }
    TempDir folder;
    std::vector<std::filesystem::path> files;
    ASSERT_TRUE(skin::UnpackSkinContainer(kContainer, folder.path(), files));
    for (const char* name : {"skin.ini", "login_skin.ini", "inbound_skin.ini", "settings_skin.ini",
                             "phonebook_skin.ini", "contact_details_skin.ini", "calllog_skin.ini",
                             "about_skin.ini", "upgrade_skin.ini"}) {
        const auto def = skin::SkinDefinition::FromFile(folder.path() / name);
        ASSERT_TRUE(def.has_value()) << name;
        const skin::SkinScreenFiles screen = def->Screen();
        QSize size;
        QImage image;
        // The mask's size is the reference every face image must match.
        ASSERT_TRUE(skin::LoadPictureFile(folder.path() / screen.mask, image, &size)) << name;
        for (const std::string& file : {screen.main, screen.over, screen.down, screen.disabled}) {
            QSize other;
            ASSERT_TRUE(skin::LoadPictureFile(folder.path() / file, image, &other)) << file;
            EXPECT_EQ(other, size) << file;
        }
        for (const auto& b : def->Buttons()) {
            EXPECT_TRUE(Inside(b.rect, size)) << name << " button " << b.number;
        }
        for (const auto& t : def->Texts()) {
            EXPECT_TRUE(Inside(t.rect, size)) << name << " label " << t.name;
        }
        for (const auto& t : def->Trackbars()) {
            EXPECT_TRUE(Inside(t.rect, size)) << name << " trackbar " << t.name;
            EXPECT_TRUE(std::filesystem::exists(folder.path() / t.thumbImage));
            EXPECT_TRUE(std::filesystem::exists(folder.path() / t.activeThumbImage));
        }
        for (const auto& c : def->Controls()) {
            EXPECT_TRUE(Inside(c.rect, size)) << name << " control " << c.number;
        }
        EXPECT_FALSE(skin::BuildRegionFromMask(image)->isEmpty()) << name;
    }
    // The main window's buttons are numbered as the main window expects: 40 entries.
    const auto main = skin::SkinDefinition::FromFile(folder.path() / "skin.ini");
    EXPECT_EQ(main->Buttons().size(), 40u);
    EXPECT_EQ(main->Value("BROWSEINFO", "xml_url"), "http://127.0.0.1:18080/xml");
    const auto settings = skin::SkinDefinition::FromFile(folder.path() / "settings_skin.ini");
    EXPECT_EQ(settings->Controls().back().number, 20);
    // Value's third argument is returned when the key is absent, so "unset" would show that the
    // key is missing.
    EXPECT_EQ(settings->Value("SIPPROXY", "basehost", "unset"), "127.0.0.");
    // Files the container must carry besides the definitions and screen images.
    for (const char* extra : {"appicon.ico", "notifier.png", "header_230.png", "header_231.png",
                              "header_232.png", "mail.png", "message.png", "loading.html"}) {
        EXPECT_TRUE(std::filesystem::exists(folder.path() / extra)) << extra;
    }
}
