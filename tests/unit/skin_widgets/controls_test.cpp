/*
 * Widget tests on the QApplication from SkinTestApp. They cover CBitmapBtn face choice and
 * painting, a CSkinButton loaded from a test skin through RecordingDialog, CAnimatedLabel
 * scrolling, CSkinProgress click and drag, CColorEdit input modes reporting to recording targets,
 * and CSkinListCtrl row colours. Press, Move and Release send synthetic mouse events, and
 * PaintedColor renders a widget off screen to read back one pixel.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QTest>

#include "mouse.h"
#include "platform/message_box.h"
#include "platform/message_target.h"
#include "skin/messages_map.h"
#include "skin/widgets/animated_label.h"
#include "skin/widgets/bitmap_progress.h"
#include "skin/widgets/color_edit.h"
#include "skin/widgets/skin_button.h"
#include "skin/widgets/skin_list_ctrl.h"
#include "skin_fixture.h"

using namespace orvane;
using namespace orvane::test;
using Face = skin::CBitmapBtn::Face;

namespace {

// A single 20 x 20 colour fills the whole button, so one pixel is enough to tell which face was
// painted.
QPixmap Solid(const QColor& color) {
    QPixmap p(20, 20);
    p.fill(color);
    return p;
}

// The image is filled black first, so any area the widget leaves unpainted reads as black rather
// than as undefined pixels.
QColor PaintedColor(QWidget& w, QPoint at = {5, 5}) {
    QImage image(w.size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    w.render(&image);
    return image.pixelColor(at);
}

}  // namespace

TEST(BitmapBtn, PaintsTheImageOfEachState) {
    SkinTestApp();
    struct Case {
        const char* what;
        bool toggle, latched, hovered, held, enabled;
        Face face;
        QColor color;
    } cases[] = {
        {"normal", false, false, false, false, true, Face::Normal, kMainColor},
        {"hovered", false, false, true, false, true, Face::Over, kOverColor},
        {"pressed", false, false, true, true, true, Face::Down, kDownColor},
        {"disabled", false, false, false, false, false, Face::Disabled, kDisabledColor},
        {"latched", false, true, false, false, true, Face::Down, kDownColor},
        {"latched and hovered", false, true, true, false, true, Face::Over, kOverColor},
        {"toggle latched", true, true, true, false, true, Face::Down, kDownColor},
        {"toggle not latched, hovered", true, false, true, false, true, Face::Normal, kMainColor},
    };
    for (const Case& c : cases) {
        // A new button for each case, so no hover or press state carries over from the previous
        // one.
        skin::CBitmapBtn button;
        button.resize(20, 20);
        button.SetImages(Solid(kMainColor), Solid(kOverColor), Solid(kDownColor),
                         Solid(kDisabledColor));
        button.SetToggle(c.toggle);
        button.SetLatched(c.latched);
        button.setEnabled(c.enabled);
        if (c.hovered) {
            Move(&button, {3, 3});
        }
        if (c.held) {
            Press(&button, {3, 3});
        }
        EXPECT_EQ(button.CurrentFace(), c.face) << c.what;
        EXPECT_EQ(PaintedColor(button), c.color) << c.what;
    }
}

TEST(BitmapBtn, SkinButtonImagesAreCutFromTheScreenImages) {
    SkinTestApp();
    TestSkinFolder folder;
    RecordingDialog dialog;
    dialog.UseSkin(folder.path());
    ASSERT_TRUE(dialog.InitSkin());
    skin::CSkinButton& button = *dialog.Buttons()[0];
    // The rect is x, y, width, height from the test skin's first button, and its faces are cut
    // from the screen images at that rect.
    EXPECT_EQ(button.geometry(), QRect(10, 20, 30, 40));
    EXPECT_EQ(PaintedColor(button), kMainColor);
    Press(&button, {3, 3});
    EXPECT_EQ(PaintedColor(button), kDownColor);
    Release(&button, {3, 3});
    EXPECT_EQ(PaintedColor(button), kMainColor);
    // The tooltip is read from CMessagesMap only on RefreshTooltip and comes out trimmed.
    skin::CMessagesMap::Instance().SetText("BUTTON_1", "  Key one ");
    button.RefreshTooltip();
    EXPECT_EQ(button.toolTip(), "Key one");
}

TEST(AnimatedLabel, ShortTextKeepsItsPlaceLongTextScrollsOneCharacterPerTick) {
    SkinTestApp();
    skin::CAnimatedLabel label;
    label.resize(80, 16);
    label.SetText("Hi");
    EXPECT_FALSE(label.IsScrolling());
    EXPECT_EQ(label.VisibleText(), "Hi");

    // This text is too wide for 80 pixels, so it scrolls. The visible text repeats it after " | "
    // so the wrap looks continuous. Offsets run from 0 up to text.size() and the next tick returns
    // to 0, so one cycle has text.size() + 1 steps.
    const QString text = "Calling a rather long destination name";
    label.SetText(text);
    EXPECT_TRUE(label.IsScrolling());
    EXPECT_EQ(label.ScrollOffset(), 0);
    EXPECT_EQ(skin::CAnimatedLabel::kScrollIntervalMs, 150);
    EXPECT_TRUE(label.VisibleText().startsWith(text + " | " + text));
    label.AdvanceScroll();
    EXPECT_EQ(label.ScrollOffset(), 1);
    EXPECT_TRUE(label.VisibleText().startsWith(text.mid(1) + " | "));
    for (int i = 1; i < text.size(); ++i) {
        label.AdvanceScroll();
    }
    EXPECT_EQ(label.ScrollOffset(), text.size());
    label.AdvanceScroll();
    EXPECT_EQ(label.ScrollOffset(), 0);

    // The timer really moves it.
    label.SetText(text);
    // Waits three intervals plus slack, so at least one tick should have fired.
    QTest::qWait(3 * skin::CAnimatedLabel::kScrollIntervalMs + 100);
    EXPECT_GE(label.ScrollOffset(), 1);
    // Setting short text stops the timer and resets the offset.
    label.SetText("Hi");
    EXPECT_FALSE(label.IsScrolling());
    EXPECT_EQ(label.ScrollOffset(), 0);
}

TEST(BitmapProgress, FillsByHeightFromTheClickAndFollowsTheDrag) {
    SkinTestApp();
    TestSkinFolder folder;
    RecordingDialog dialog;
    dialog.UseSkin(folder.path());
    ASSERT_TRUE(dialog.InitSkin());
    // The bar is 20 x 80 and fills from the top. A press at y 20 gives 20 / 80 = 25% and fills
    // rows 0 to 19; dragging to y 40 gives 50%.
    skin::CSkinProgress& bar = *dialog.ProgressBars()[0];  // 20 x 80, fills by height
    ASSERT_TRUE(bar.FillsByHeight());
    dialog.Clear();
    Press(&bar, {10, 20});
    EXPECT_EQ(bar.Percent(), 25);
    EXPECT_EQ(bar.FilledRect(), QRect(0, 0, 20, 20));
    EXPECT_EQ(PaintedColor(bar, {10, 10}), kDownColor);
    EXPECT_EQ(PaintedColor(bar, {10, 30}), kMainColor);
    Move(&bar, {10, 40}, Qt::LeftButton);
    EXPECT_EQ(bar.Percent(), 50);
    Release(&bar, {10, 40});
    // A release inside the bar records "progress LEVEL". A release at y 200, below the bar,
    // records nothing.
    EXPECT_EQ(dialog.calls.back(), "progress LEVEL");
    dialog.Clear();
    Press(&bar, {10, 60});
    Release(&bar, {10, 200});
    EXPECT_EQ(std::count(dialog.calls.begin(), dialog.calls.end(), "progress LEVEL"), 0);
}

class ColorEditTest : public ::testing::Test {
  protected:
    void SetUp() override {
        skin::CMessagesMap& texts = skin::CMessagesMap::Instance();
        texts.SetText("TEXT_TOO_LONG", "too long");
        texts.SetText("NUM_INVALID", "digits only");
        texts.SetText("PHONE_NUM_INVALID", "not a phone number");
        // The owner gets the recording target for posted messages, the recording message box, and
        // a callback that reads inCall, so each test can switch call state.
        edit.SetOwner({&posted, &boxes, [this] { return inCall; }});
    }

    void Paste(const QString& text) {
        QApplication::clipboard()->setText(text);
        edit.PasteChecked();
    }

    // Members are built in declaration order, so the application exists before edit is built.
    QApplication& app = SkinTestApp();  // before any widget
    skin::CColorEdit edit;
    platform::RecordingTarget posted;
    platform::RecordingMessageBox boxes;
    bool inCall = false;
};

TEST_F(ColorEditTest, DigitModeRefusesLettersAndPastesTrimmedDigits) {
    // Mode 2 takes digits only. Pasted text is trimmed of whitespace, and a paste holding a letter
    // is refused whole, with one box whose caption repeats its text.
    edit.SetInputMode(2);
    QTest::keyClicks(&edit, "1a2");
    EXPECT_EQ(edit.text(), "12");
    edit.clear();
    Paste(" 123 \t\r\n");
    EXPECT_EQ(edit.text(), "123");
    Paste("4x");
    EXPECT_EQ(edit.text(), "123");
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, "digits only");
    EXPECT_EQ(boxes.shown()[0].caption, "digits only");
}

TEST_F(ColorEditTest, PhoneModeReportsEveryKeyAndEntersItOnlyOutsideACall) {
    // Mode 1 posts each accepted key as WM_USER + 40 and refuses 'b', so four keys give three
    // messages. During a call the key is still posted but not entered.
    edit.SetInputMode(1);
    QTest::keyClicks(&edit, "1#*b");
    EXPECT_EQ(edit.text(), "1#*");
    auto messages = posted.messages();
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0].msg, platform::WM_USER + 40);
    EXPECT_EQ(messages[1].lParam, '#');
    inCall = true;
    QTest::keyClicks(&edit, "5");
    EXPECT_EQ(edit.text(), "1#*");
    EXPECT_EQ(posted.messages().size(), 4u);
    EXPECT_EQ(posted.messages()[3].wParam, static_cast<platform::WPARAM>('5'));

    Paste("12a");
    EXPECT_EQ(edit.text(), "1#*");
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, "not a phone number");
}

TEST_F(ColorEditTest, LengthCheckRefusesTypingAndPastingPastTheMaximum) {
    // With a maximum of 3, the fourth typed character is refused and LastLengthCheckPassed turns
    // false. A paste that would reach 4 characters is refused with a box.
    edit.SetInputMode(0);
    edit.SetLengthCheck(true);
    edit.SetMaxLength(3);
    QTest::keyClicks(&edit, "abcd");
    EXPECT_EQ(edit.text(), "abc");
    EXPECT_FALSE(edit.LastLengthCheckPassed());
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.text(), "ab");
    Paste("xy");
    EXPECT_EQ(edit.text(), "ab");
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, "too long");
    EXPECT_TRUE(edit.LastLengthCheckPassed());
    // A selection that the paste replaces makes room.
    edit.selectAll();
    Paste("xyz");
    EXPECT_EQ(edit.text(), "xyz");
}

// Plain rows alternate between 0x45 and 0x3B greys, and the selected row is white on blue.
TEST(SkinListCtrl, RowsAlternateAndTheSelectionIsWhiteOnBlue) {
    SkinTestApp();
    skin::CSkinListCtrl list;
    list.resize(300, 200);
    list.setColumnCount(2);
    list.SetTextColor(QColor(0xDE, 0xDE, 0xDE));
    for (int i = 0; i < 3; ++i) {
        auto* item = new QTreeWidgetItem(&list);
        item->setText(0, QString("Row %1").arg(i));
    }
    list.topLevelItem(2)->setSelected(true);
    list.show();
    QCoreApplication::processEvents();

    EXPECT_EQ(list.ColorsOfRow(0, false).background, QColor(0x45, 0x45, 0x45));
    EXPECT_EQ(list.ColorsOfRow(1, false).background, QColor(0x3B, 0x3B, 0x3B));
    EXPECT_EQ(list.ColorsOfRow(2, true).background, QColor(0, 0, 255));
    EXPECT_EQ(list.ColorsOfRow(2, true).text, QColor(255, 255, 255));

    QImage image(list.viewport()->size(), QImage::Format_RGB32);
    list.viewport()->render(&image);
    // Samples near the right end of each row, past the short text, so the background colour is
    // read.
    const auto row_color = [&](int row) {
        const QRect r = list.visualItemRect(list.topLevelItem(row));
        return image.pixelColor(r.right() - 3, r.center().y());
    };
    EXPECT_EQ(row_color(0), QColor(0x45, 0x45, 0x45));
    EXPECT_EQ(row_color(1), QColor(0x3B, 0x3B, 0x3B));
    EXPECT_EQ(row_color(2), QColor(0, 0, 255));
    const QRect below = list.visualItemRect(list.topLevelItem(2));
    // Below the last row, the viewport shows ListBackground rather than a row colour.
    EXPECT_EQ(image.pixelColor(10, below.bottom() + 20), skin::CSkinListCtrl::ListBackground());
}
