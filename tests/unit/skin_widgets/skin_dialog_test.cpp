/*
 * Tests skin dialogs using RecordingDialog and the single-colour TestSkinFolder, on whatever Qt
 * platform SkinTestApp selects. Covered are loading and the order of entry hooks, failures,
 * container unpacking, mouse handling on controls and background, trackbar volume, private
 * messages, timers and mask regions. Each test builds its own folder and dialog and calls InitSkin
 * first, then usually Clear, so calls holds only the lines the action under test produced. Mouse
 * input uses the mouse.h helpers, which send events straight to a widget, so no real pointer is
 * involved.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QMenu>
#include <QTest>
#include <algorithm>
#include <thread>

#include "mouse.h"
#include "skin/messages_map.h"
#include "skin/skin_container.h"
#include "skin/widgets/animated_label.h"
#include "skin/widgets/bitmap_progress.h"
#include "skin/widgets/bitmap_slider.h"
#include "skin/widgets/skin_button.h"
#include "skin/widgets/skin_images.h"
#include "skin_fixture.h"

using namespace orvane;
using namespace orvane::test;
using skin::CSkinDialog;

namespace {

// Spins the event loop in 20 ms slices for at most five seconds. The caller checks the result
// itself.
template <typename Done>
void SpinUntil(Done done) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

}  // namespace

TEST(SkinDialog, LoadSkinSizesTheWindowAndCallsTheEntryHooksInSectionOrder) {
    SkinTestApp();
    TestSkinFolder folder;
    RecordingDialog dialog;
    dialog.UseSkin(folder.path());
    ASSERT_TRUE(dialog.InitSkin());

    // The button, label, trackbar and progress counts match the number of entries in each section
    // of kTestSkinIni.
    EXPECT_EQ(dialog.size(), QSize(200, 180));
    EXPECT_EQ(dialog.Buttons().size(), 2u);
    EXPECT_EQ(dialog.Labels().size(), 2u);
    EXPECT_EQ(dialog.Trackbars().size(), 2u);
    EXPECT_EQ(dialog.ProgressBars().size(), 1u);
    EXPECT_EQ(dialog.IpAddresses(), (std::vector<std::string>{"10.0.0.1", "10.0.0.2"}));
    EXPECT_EQ(dialog.GetAgentId(), "77");
    // The phone line shows rectangle 1, 2, 3, 4 reported as left 1 and bottom 6 (top 2 + height
    // 4). In the controls line, right 12 is left 5 + width 7. Menu entries and the checkbox are
    // reported zero-based.
    const std::vector<std::string> expected = {
        "text 1 STATUS EXTRA1",
        "text 2 WIDE EXTRA2",
        "phone 1 a 255 1 6 f 65280",
        // The fifth and sixth fields reach the hook swapped.
        "controls 1 a e d 12 h",
        "menu 1 0 ITEM_A 1 0",
        "menu 1 1 - 0 0",
        "menu 3 0 ITEM_C 3 23",
        "checkbox 0 a TRUE",
    };
    EXPECT_EQ(dialog.calls, expected);
    // The white corner of the mask lies outside the window.
    EXPECT_FALSE(dialog.mask().contains(QPoint(2, 2)));
    EXPECT_TRUE(dialog.mask().contains(QPoint(50, 50)));
    EXPECT_TRUE(dialog.boxes.shown().empty());
}

// Each removed file alone must stop InitSkin with exactly one "Error to load skin" box, a result
// of 0 and no buttons.
TEST(SkinDialog, MissingContainerOrScreenImageEndsWithErrorToLoadSkin) {
    SkinTestApp();
    for (const char* missing : {"skin.sk", "over.png", "mask.png", "test_skin.ini"}) {
        TestSkinFolder folder;
        std::filesystem::remove(folder.path() / missing);
        RecordingDialog dialog;
        dialog.UseSkin(folder.path());
        EXPECT_FALSE(dialog.InitSkin()) << missing;
        EXPECT_EQ(dialog.result(), 0) << missing;
        ASSERT_EQ(dialog.boxes.shown().size(), 1u) << missing;
        EXPECT_EQ(dialog.boxes.shown()[0].text, "Error to load skin");
        EXPECT_TRUE(dialog.Buttons().empty());
    }
    // An image file that is not an image, or no file named at all, fails the same way.
    TestSkinFolder folder;
    // The down image exists but cannot be decoded.
    writeFile(folder.path() / "down.png", "not an image");
    RecordingDialog dialog;
    dialog.UseSkin(folder.path());
    EXPECT_FALSE(dialog.InitSkin());
    std::string no_over = kTestSkinIni;
    // The 14 characters are "Over=over.png" and its newline. Removing them leaves the skin with no
    // Over image named at all.
    no_over.replace(no_over.find("Over=over.png\n"), 14, "");
    TestSkinFolder unnamed(no_over);
    RecordingDialog second;
    second.UseSkin(unnamed.path());
    EXPECT_FALSE(second.InitSkin());
    EXPECT_EQ(second.boxes.shown().size(), 1u);
}

// An all-white mask gives an empty region. The load still succeeds and the buttons are built, but
// the IDS_SKIN_ERROR_2 text is shown once.
TEST(SkinDialog, WhiteMaskLeavesTheWindowRectangularWithSkinError2) {
    SkinTestApp();
    skin::CMessagesMap::Instance().SetText("IDS_SKIN_ERROR_2", "shape refused");
    TestSkinFolder folder;
    WriteImage(folder.path() / "mask.png", 200, 180, Qt::white);
    RecordingDialog dialog;
    dialog.UseSkin(folder.path());
    ASSERT_TRUE(dialog.InitSkin());
    ASSERT_EQ(dialog.boxes.shown().size(), 1u);
    EXPECT_EQ(dialog.boxes.shown()[0].text, "shape refused");
    EXPECT_TRUE(dialog.mask().isEmpty());
    EXPECT_EQ(dialog.Buttons().size(), 2u);
}

// Packs the seven fixture files into a real container. Unpacking must create exactly those files
// next to it, and DeleteUnpackedFiles must remove them again while keeping skin.sk.
TEST(SkinDialog, UnpackingDialogUnpacksTheContainerAndDeletesTheFilesAgain) {
    SkinTestApp();
    TestSkinFolder source;
    TempDir skin_folder;
    std::vector<std::pair<std::string, std::string>> files;
    for (const char* name : {"test_skin.ini", "main.png", "mask.png", "over.png", "down.png",
                             "disabled.png", "thumb.png"}) {
        files.emplace_back(name, readFile(source.path() / name));
    }
    const auto container = skin::PackSkinContainer(files);
    ASSERT_TRUE(container.has_value());
    writeFile(skin_folder.path() / "skin.sk", *container);

    RecordingDialog dialog;
    dialog.UseSkin(skin_folder.path());
    dialog.SetUnpackSkin(true);
    ASSERT_TRUE(dialog.InitSkin());
    EXPECT_EQ(dialog.UnpackedFiles().size(), files.size());
    EXPECT_EQ(dialog.Buttons().size(), 2u);
    // The unpacked definition file has CRLF line ends although the fixture text uses plain
    // newlines.
    EXPECT_NE(readFile(skin_folder.path() / "test_skin.ini").find("\r\n"), std::string::npos);
    dialog.DeleteUnpackedFiles();
    EXPECT_TRUE(dialog.UnpackedFiles().empty());
    EXPECT_FALSE(std::filesystem::exists(skin_folder.path() / "main.png"));
    EXPECT_TRUE(std::filesystem::exists(skin_folder.path() / "skin.sk"));

    // A damaged container: the same message and end as a missing one.
    writeFile(skin_folder.path() / "skin.sk", std::string("\xff\xff\0\0", 4));
    RecordingDialog broken;
    broken.UseSkin(skin_folder.path());
    broken.SetUnpackSkin(true);
    EXPECT_FALSE(broken.InitSkin());
    ASSERT_EQ(broken.boxes.shown().size(), 1u);
    EXPECT_EQ(broken.boxes.shown()[0].text, "Error to load skin");
}

// Button 1's top 20 plus height 40 gives the reported bottom 60. A release one pixel away from the
// press, still inside the button, counts as a click.
TEST(SkinDialog, ButtonClickReachesOnSkinButtonWithTheButtonCorner) {
    SkinTestApp();
    TestSkinFolder folder;
    RecordingDialog dialog;
    dialog.UseSkin(folder.path());
    ASSERT_TRUE(dialog.InitSkin());
    dialog.Clear();
    skin::CSkinButton* button = dialog.Buttons()[0].get();
    Press(button, {5, 5});
    Release(button, {5, 6});
    // Button 1 at left 10, top 20, height 40.
    EXPECT_EQ(dialog.calls, (std::vector<std::string>{"button 1 10 60"}));
}

// The move to x 60 leaves the 30-pixel-wide button while the left button is held. The release
// there must report nothing, and the face goes back to Normal.
TEST(SkinDialog, ReleaseOutsideTheButtonCallsNothingAndRestoresTheNormalImage) {
    SkinTestApp();
    TestSkinFolder folder;
    RecordingDialog dialog;
    dialog.UseSkin(folder.path());
    ASSERT_TRUE(dialog.InitSkin());
    skin::CSkinButton* button = dialog.Buttons()[0].get();
    Press(button, {5, 5});
    EXPECT_EQ(button->CurrentFace(), skin::CBitmapBtn::Face::Down);
    Move(button, {60, 5}, Qt::LeftButton);
    dialog.Clear();
    Release(button, {60, 5});
    EXPECT_TRUE(dialog.calls.empty());
    EXPECT_EQ(button->CurrentFace(), skin::CBitmapBtn::Face::Normal);
}

// The background reports an empty name, hence the two spaces in the last line. Coordinates are
// local to the widget under the mouse.
TEST(SkinDialog, HoversOfControlsAndBackgroundReachOnControlHover) {
    SkinTestApp();
    TestSkinFolder folder;
    RecordingDialog dialog;
    dialog.UseSkin(folder.path());
    ASSERT_TRUE(dialog.InitSkin());
    dialog.Clear();
    Move(dialog.Buttons()[0].get(), {3, 4});
    Move(dialog.Labels()[0].get(), {7, 8});
    Move(dialog.Trackbars()[1].get(), {9, 2});
    Move(dialog.ProgressBars()[0].get(), {1, 2});
    Move(&dialog, {150, 170});
    EXPECT_EQ(dialog.calls, (std::vector<std::string>{"hover KEY_1 3 4", "hover STATUS 7 8",
                                                      "hover TRACKBAR_MIC 9 2", "hover LEVEL 1 2",
                                                      "hover  150 170"}));
    EXPECT_TRUE(dialog.Buttons()[0]->IsHovered());
}

TEST(SkinDialog, LabelClickCallsOnLabelClickedThenAfterLabelClicked) {
    SkinTestApp();
    TestSkinFolder folder;
    RecordingDialog dialog;
    dialog.UseSkin(folder.path());
    ASSERT_TRUE(dialog.InitSkin());
    dialog.Clear();
    // The second label is WIDE.
    Press(dialog.Labels()[1].get(), {2, 2});
    Release(dialog.Labels()[1].get(), {2, 2});
    EXPECT_EQ(dialog.calls, (std::vector<std::string>{"label WIDE", "after label"}));
}

// The expected volumes fit (100 − 30) × 255 / 100 = 178 for the vertical speaker bar and 30 × 255
// / 100 = 76 for the horizontal microphone bar, both truncated. A trackbar with another name
// reports no volume.
TEST(SkinDialog, VerticalSpeakerTrackbarAt30ReportsVolume178) {
    SkinTestApp();
    TestSkinFolder folder;
    RecordingDialog dialog;
    dialog.UseSkin(folder.path());
    ASSERT_TRUE(dialog.InitSkin());
    dialog.Clear();
    dialog.OnTrackbarNotify(0, skin::kTrackbarThumbPosition, 30);
    dialog.OnTrackbarNotify(1, skin::kTrackbarThumbPosition, 30);
    dialog.OnTrackbarChanged("OTHER", 4, 30);
    EXPECT_EQ(dialog.calls, (std::vector<std::string>{"trackbar TRACKBAR_SP 4 30", "volume 8 178",
                                                      "trackbar TRACKBAR_MIC 4 30", "volume 9 76",
                                                      "trackbar OTHER 4 30"}));
    // After the scale becomes 1000, the vertical bar at position 0 gives (100 − 0) × 1000 / 100 =
    // 1000.
    dialog.SetVolumeScales(100, 1000);
    dialog.Clear();
    dialog.OnTrackbarNotify(0, skin::kTrackbarEndTrack, 0);
    EXPECT_EQ(dialog.calls.back(), "volume 8 1000");
    // An index no control has is refused.
    dialog.Clear();
    // Trackbar 5, button −1 and label 9 do not exist, so none of these produce a call.
    dialog.OnTrackbarNotify(5, 4, 30);
    dialog.OnButtonClicked(-1, 0, 0);
    dialog.OnLabelNotify(9);
    EXPECT_TRUE(dialog.calls.empty());
}

// The thumb can travel 120 − 16 = 104 pixels, so dragging it 52 pixels down from the top is half
// the range, position 50. The drag reports code 4, the volume 50 × 255 / 100 = 127, and code 8 on
// release.
TEST(SkinDialog, DraggingTheThumbFollowsTheMouseAndEndsWithEndTrack) {
    SkinTestApp();
    TestSkinFolder folder;
    RecordingDialog dialog;
    dialog.UseSkin(folder.path());
    ASSERT_TRUE(dialog.InitSkin());
    skin::CSkinSlider* bar = dialog.Trackbars()[0].get();  // vertical, height 120, thumb 16
    EXPECT_EQ(bar->Position(), 30);
    dialog.SetTrackbarPosition("TRACKBAR_SP", 100);  // vertical: 100 - position
    EXPECT_EQ(bar->Position(), 0);
    const QRect thumb = bar->ThumbRect();
    dialog.Clear();
    Press(bar, thumb.center());
    EXPECT_TRUE(bar->IsThumbPressed());
    Move(bar, thumb.center() + QPoint(0, 52), Qt::LeftButton);
    Release(bar, thumb.center() + QPoint(0, 52));
    EXPECT_FALSE(bar->IsThumbPressed());
    ASSERT_EQ(dialog.calls.size(), 4u);
    EXPECT_EQ(dialog.calls[0], "trackbar TRACKBAR_SP 4 50");
    EXPECT_EQ(dialog.calls[1], "volume 8 127");
    EXPECT_EQ(dialog.calls[2], "trackbar TRACKBAR_SP 8 50");
}

TEST(SkinDialog, SetLabelTextAndShowLabelFindLabelsByName) {
    SkinTestApp();
    TestSkinFolder folder;
    RecordingDialog dialog;
    dialog.UseSkin(folder.path());
    ASSERT_TRUE(dialog.InitSkin());
    dialog.show();
    EXPECT_EQ(dialog.Labels()[0]->Text(), "Ready");
    dialog.SetLabelText("STATUS", "Online");
    EXPECT_EQ(dialog.Labels()[0]->Text(), "Online");
    // Label names are matched case-sensitively, so "status" finds nothing.
    dialog.SetLabelText("status", "ignored");
    EXPECT_EQ(dialog.Labels()[0]->Text(), "Online");
    dialog.ShowLabel("WIDE", false);
    EXPECT_FALSE(dialog.Labels()[1]->isVisible());
    dialog.ShowLabel("WIDE", true);
    EXPECT_TRUE(dialog.Labels()[1]->isVisible());
}

TEST(SkinDialog, PrivateMessagesCommandsAndTimersReachTheirHooks) {
    SkinTestApp();
    TestSkinFolder folder;
    RecordingDialog dialog;
    dialog.UseSkin(folder.path());
    ASSERT_TRUE(dialog.InitSkin());
    dialog.Clear();
    // Message WM_USER + 35 produces no line in calls.
    EXPECT_EQ(dialog.HandleMessage(platform::WM_USER + 29, 1, 2), 0);
    dialog.HandleMessage(platform::WM_USER + 32, 3, 4);
    dialog.HandleMessage(platform::WM_USER + 35, 3, 4);
    dialog.HandleCommand(0x8009);
    dialog.HandleCommand(0x8007);
    EXPECT_EQ(dialog.calls,
              (std::vector<std::string>{"msg29 1 2", "msg32 3 4", "command 8009", "command 8007"}));
    dialog.Clear();
    // The message is posted from another thread, and joining first makes sure it is queued. It
    // reaches the hook only once this thread processes events.
    std::thread poster([&] { platform::post(&dialog.Messages(), platform::WM_USER + 34, 5, 6); });
    poster.join();
    SpinUntil([&] { return !dialog.calls.empty(); });
    EXPECT_EQ(dialog.calls, (std::vector<std::string>{"msg34 5 6"}));

    dialog.Clear();
    // Timer 207 fires every 10 ms until killed. After KillTimer, 60 ms of waiting must add no
    // further calls.
    dialog.SetTimer(207, 10);
    EXPECT_TRUE(dialog.IsTimerActive(207));
    SpinUntil([&] { return dialog.calls.size() >= 2; });
    dialog.KillTimer(207);
    EXPECT_FALSE(dialog.IsTimerActive(207));
    ASSERT_GE(dialog.calls.size(), 2u);
    EXPECT_EQ(dialog.calls[0], "timer 207");
    const std::size_t fired = dialog.calls.size();
    QTest::qWait(60);
    EXPECT_EQ(dialog.calls.size(), fired);
}

// Only pixels exactly white are cut away; a colour of (250, 255, 255) stays in the region. An
// empty image gives no region at all.
TEST(SkinImages, MaskRegionKeepsEveryPixelThatIsNotPureWhite) {
    SkinTestApp();
    QImage white(20, 10, QImage::Format_RGB32);
    white.fill(Qt::white);
    EXPECT_TRUE(skin::BuildRegionFromMask(white)->isEmpty());
    QImage black(20, 10, QImage::Format_RGB32);
    black.fill(Qt::black);
    EXPECT_TRUE(skin::BuildRegionFromMask(black)->xored(QRegion(0, 0, 20, 10)).isEmpty());
    QImage almost(20, 10, QImage::Format_RGB32);
    almost.fill(QColor(250, 255, 255));
    almost.setPixelColor(3, 4, Qt::white);
    const QRegion region = *skin::BuildRegionFromMask(almost);
    EXPECT_FALSE(region.contains(QPoint(3, 4)));
    EXPECT_TRUE(region.contains(QPoint(4, 4)));
    EXPECT_FALSE(skin::BuildRegionFromMask(QImage()).has_value());
    // Large masks cross the 2000-rectangle blocks.
    QImage stripes(400, 300, QImage::Format_RGB32);
    stripes.fill(Qt::black);
    for (int x = 0; x < 400; x += 20) {
        for (int y = 0; y < 300; ++y) {
            stripes.setPixelColor(x, y, Qt::white);
        }
    }
    const QRegion many = *skin::BuildRegionFromMask(stripes);
    EXPECT_FALSE(many.contains(QPoint(380, 299)));
    EXPECT_TRUE(many.contains(QPoint(381, 299)));
    EXPECT_TRUE(many.contains(QPoint(1, 0)));
}

// On the offscreen platform the press may leave the window where it is. The test then drags by
// (180 − 150, 150 − 170) = (30, −20).
TEST(SkinDialog, DraggingTheBackgroundMovesTheWindow) {
    SkinTestApp();
    TestSkinFolder folder;
    RecordingDialog dialog;
    dialog.UseSkin(folder.path());
    ASSERT_TRUE(dialog.InitSkin());
    dialog.move(100, 100);
    dialog.show();
    const QPoint start = dialog.pos();
    Press(&dialog, {150, 170});
    // Where the window system cannot move the window itself, the dialog follows the mouse.
    if (dialog.pos() == start) {
        Move(&dialog, {180, 150}, Qt::LeftButton);
        Release(&dialog, {180, 150});
        EXPECT_EQ(dialog.pos(), start + QPoint(30, -20));
    }
}

TEST(SkinDialog, RightClickShowsThePopupMenuOnlyWhenOneIsSet) {
    SkinTestApp();
    TestSkinFolder folder;
    RecordingDialog dialog;
    dialog.UseSkin(folder.path());
    ASSERT_TRUE(dialog.InitSkin());
    dialog.show();
    // With no popup menu set, a right click must pass without effect.
    Press(&dialog, {150, 170}, Qt::RightButton);
    Release(&dialog, {150, 170}, Qt::RightButton);
    QMenu menu;
    menu.addAction("Item");
    dialog.SetPopupMenu(&menu);
    Press(&dialog, {150, 170}, Qt::RightButton);
    EXPECT_TRUE(menu.isVisible());
    menu.hide();
}
