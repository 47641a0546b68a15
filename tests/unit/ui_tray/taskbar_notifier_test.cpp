/*
 * Tests how the taskbar edge is found and how the notifier pop-up slides in and out. The edge is
 * read from which side of the fixed screen the work area leaves uncovered. Each test hands the
 * notifier a work area through SetScreenAreasSource, so its positions do not depend on the real
 * screen. The notifier moves through Appearing, Waiting, Disappearing and Hidden on timers; tests
 * use short times and wait on CurrentState() while the event loop runs. Further tests cover Show()
 * repeated in each state, the messages posted to the owner for clicks, and the hover drawing.
 */
#include "ui/tray/taskbar_notifier.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QImage>
#include <QTest>
#include <filesystem>

#include "platform/message_target.h"
#include "unit/skin_widgets/mouse.h"

namespace orvane::ui {
namespace {

using State = CTaskbarNotifier::State;
using namespace std::chrono_literals;

const std::filesystem::path kPaintedSkin =
    std::filesystem::path(ORVANE_BINARY_DIR) / "default-skin";
const std::filesystem::path kScreenshots =
    std::filesystem::path(ORVANE_BINARY_DIR) / "ui-screenshots";

// Fixed 1280 by 1024 screen that every work area is compared with.
const QRect kScreen(0, 0, 1280, 1024);

struct EdgeCase {
    const char* name;
    QRect workArea;
    TaskbarEdge edge;
};

TEST(TaskbarEdgeTest, EdgeFollowsWhereTheWorkAreaIsShorterThanTheScreen) {
    // Each work area is the screen with 40 or 60 px taken from one side. For example, "top" starts
    // at y 40, so the strip lies above it. A work area equal to the screen falls back to bottom.
    const EdgeCase cases[] = {
        {"bottom", QRect(0, 0, 1280, 984), TaskbarEdge::kBottom},
        {"top", QRect(0, 40, 1280, 984), TaskbarEdge::kTop},
        {"left", QRect(60, 0, 1220, 1024), TaskbarEdge::kLeft},
        {"right", QRect(0, 0, 1220, 1024), TaskbarEdge::kRight},
        {"none", kScreen, TaskbarEdge::kBottom},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DetectTaskbarEdge(c.workArea, kScreen), c.edge) << c.name;
    }
}

class NotifierTest : public ::testing::Test {
  protected:
    void SetUp() override {
        notifier_.Create(&owner_);
        if (!notifier_.SetSkin(kPaintedSkin / "notifier.png")) {
            // Without the painted skin a plain bitmap of the same size stands in.
            const auto file = std::filesystem::temp_directory_path() / "orvane_notifier_test.png";
            // 260 by 130 matches the width assumed by the 13 px step count in ShowQuick().
            QImage plain(260, 130, QImage::Format_RGB32);
            plain.fill(Qt::lightGray);
            ASSERT_TRUE(plain.save(QString::fromStdString(file.string())));
            ASSERT_TRUE(notifier_.SetSkin(file));
        }
        notifier_.SetTextColor(Qt::black, QColor(0, 0, 200));
        notifier_.SetTextRect(
            QRect(QPoint(10, 40), QPoint(notifier_.width() - 10, notifier_.height() - 25)));
        // The work area leaves a 60 px strip on the right, from x 1220 to 1280.
        UseWorkArea(QRect(0, 0, 1220, 1024));  // taskbar on the right
    }
    void UseWorkArea(QRect work) {
        // A callable lets each test swap the work area before Show(); the rectangle is captured by
        // value.
        notifier_.SetScreenAreasSource([work] {
            return CTaskbarNotifier::ScreenAreas{work, kScreen};
        });
    }
    // Short times keep the test quick; 13 px steps over a 260 px wide pop-up make 20 steps.
    void ShowQuick(const QString& text, int stay_ms = 300) {
        // The arguments are appear time, stay time and disappear time in ms, then the step in px;
        // the slow slide-out test shows that the fourth argument sets the slide-out time.
        notifier_.Show(text, 100, stay_ms, 100, 13);
    }
    bool WaitForState(State state, std::chrono::milliseconds limit = 3s) {
        // qWaitFor runs the event loop, so the notifier's timers fire while waiting; it returns
        // false after the limit.
        return QTest::qWaitFor([&] { return notifier_.CurrentState() == state; }, limit.count());
    }

    platform::RecordingTarget owner_;
    CTaskbarNotifier notifier_;
};

TEST_F(NotifierTest, SlidesInFromTheRightEdgeStaysAndSlidesBackOut) {
    ShowQuick("Voice mail");
    EXPECT_EQ(notifier_.Edge(), TaskbarEdge::kRight);
    EXPECT_EQ(notifier_.CurrentState(), State::kAppearing);
    // Just outside the work area at its bottom end, fully inside once shown.
    EXPECT_EQ(notifier_.HiddenPosition(), QPoint(1220, 1024 - notifier_.height()));
    EXPECT_EQ(notifier_.ShownPosition(),
              QPoint(1220 - notifier_.width(), 1024 - notifier_.height()));
    // The pop-up starts at the hidden position but is already visible, so the whole slide can be
    // seen.
    EXPECT_EQ(notifier_.pos(), notifier_.HiddenPosition());
    EXPECT_TRUE(notifier_.isVisible());

    ASSERT_TRUE(WaitForState(State::kWaiting));
    EXPECT_EQ(notifier_.pos(), notifier_.ShownPosition());
    ASSERT_TRUE(WaitForState(State::kDisappearing));
    ASSERT_TRUE(WaitForState(State::kHidden));
    EXPECT_EQ(notifier_.pos(), notifier_.HiddenPosition());
    EXPECT_FALSE(notifier_.isVisible());
}

TEST_F(NotifierTest, BottomTaskbarShowsThePopUpAtTheRightEndAboveIt) {
    UseWorkArea(QRect(0, 0, 1280, 984));
    ShowQuick("x");
    EXPECT_EQ(notifier_.Edge(), TaskbarEdge::kBottom);
    // For a bottom taskbar the pop-up is right-aligned at 1280 minus the width and sits below y
    // 984. It then rises to 984 minus the height.
    EXPECT_EQ(notifier_.HiddenPosition(), QPoint(1280 - notifier_.width(), 984));
    ASSERT_TRUE(WaitForState(State::kWaiting));
    EXPECT_EQ(notifier_.pos(), QPoint(1280 - notifier_.width(), 984 - notifier_.height()));
}

TEST_F(NotifierTest, SecondShowWhileWaitingKeepsItForAnotherFullStayWithTheNewCaption) {
    ShowQuick("first", 600);
    ASSERT_TRUE(WaitForState(State::kWaiting));
    // Show() is called 400 ms into a 600 ms stay.
    QTest::qWait(400);
    ShowQuick("second", 600);
    EXPECT_EQ(notifier_.Caption(), "second");
    // Without the restart the stay would end 200 ms from now.
    QTest::qWait(400);
    // Now 800 ms after Waiting began, beyond the first 600 ms stay, so only a restarted stay
    // explains Waiting.
    EXPECT_EQ(notifier_.CurrentState(), State::kWaiting);
    EXPECT_EQ(notifier_.pos(), notifier_.ShownPosition());
    ASSERT_TRUE(WaitForState(State::kHidden));
}

TEST_F(NotifierTest, ShowWhileDisappearingPutsItBackFullyShownForAnotherStay) {
    // A 50 ms stay, then a 2 s slide-out; 300 ms into it the pop-up is only part way out.
    notifier_.Show("first", 100, 50, 2000, 13);  // a slow slide-out to catch it in the middle
    ASSERT_TRUE(WaitForState(State::kDisappearing));
    QTest::qWait(300);
    EXPECT_NE(notifier_.pos(), notifier_.ShownPosition());
    ShowQuick("again", 400);
    // Show() during Disappearing jumps straight to the shown position and Waiting rather than
    // sliding back in.
    EXPECT_EQ(notifier_.CurrentState(), State::kWaiting);
    EXPECT_EQ(notifier_.pos(), notifier_.ShownPosition());
    EXPECT_EQ(notifier_.Caption(), "again");
    // 200 ms is inside the new 400 ms stay.
    QTest::qWait(200);
    EXPECT_EQ(notifier_.CurrentState(), State::kWaiting);
}

TEST_F(NotifierTest, ShowWhileAppearingOnlyChangesTheCaption) {
    // A 2 s slide-in, so after 150 ms the pop-up is still moving.
    notifier_.Show("first", 2000, 300, 100, 13);
    QTest::qWait(150);
    const QPoint during = notifier_.pos();
    notifier_.Show("second", 2000, 300, 100, 13);
    EXPECT_EQ(notifier_.CurrentState(), State::kAppearing);
    EXPECT_EQ(notifier_.Caption(), "second");
    EXPECT_EQ(notifier_.pos(), during);
    // Hide() ends the pop-up at once, even mid-slide.
    notifier_.Hide();
    EXPECT_EQ(notifier_.CurrentState(), State::kHidden);
    EXPECT_FALSE(notifier_.isVisible());
}

TEST_F(NotifierTest, ClicksAboveLine85HitTheTextAndBelowItTheRest) {
    ShowQuick("click me", 5000);
    // Releases at y 84 and y 85 fall on either side of the boundary. The right-button release
    // posts nothing, so exactly two messages arrive, WM_USER + 123 then WM_USER + 124.
    test::Release(&notifier_, QPoint(50, 84));
    test::Release(&notifier_, QPoint(50, 85));
    test::Release(&notifier_, QPoint(50, 20), Qt::RightButton);
    const auto posted = owner_.messages();
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].msg, platform::WM_USER + 123);
    EXPECT_EQ(posted[1].msg, platform::WM_USER + 124);
    notifier_.Hide();
}

TEST_F(NotifierTest, HoverDrawsTheCaptionUnderlinedInBlueAndLeaveRestoresIt) {
    ShowQuick("Voice mail is waiting", 5000);
    ASSERT_TRUE(WaitForState(State::kWaiting));
    QImage normal(notifier_.size(), QImage::Format_ARGB32);
    notifier_.render(&normal);

    // The event is sent directly, so no real pointer is needed. Its local, scene and global
    // positions all point at (30, 50).
    QEnterEvent enter(QPointF(30, 50), QPointF(30, 50), notifier_.mapToGlobal(QPointF(30, 50)));
    QApplication::sendEvent(&notifier_, &enter);
    EXPECT_TRUE(notifier_.MouseOver());
    QImage hover(notifier_.size(), QImage::Format_ARGB32);
    notifier_.render(&hover);
    EXPECT_NE(normal, hover);
    bool blue_text = false;
    for (int y = 0; y < hover.height() && !blue_text; ++y) {
        for (int x = 0; x < hover.width(); ++x) {
            const QColor c = hover.pixelColor(x, y);
            // Looks for any pixel that is strongly blue with little red or green, matching the
            // QColor(0, 0, 200) given to SetTextColor in SetUp.
            if (c.blue() > 150 && c.red() < 60 && c.green() < 60) {
                blue_text = true;
                break;
            }
        }
    }
    EXPECT_TRUE(blue_text);

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&notifier_, &leave);
    EXPECT_FALSE(notifier_.MouseOver());
    QImage after(notifier_.size(), QImage::Format_ARGB32);
    notifier_.render(&after);
    // After the leave event the rendering must equal the picture taken before hovering.
    EXPECT_EQ(after, normal);

    std::filesystem::create_directories(kScreenshots);
    EXPECT_TRUE(normal.save(QString::fromStdString((kScreenshots / "notifier.png").string())));
    EXPECT_TRUE(hover.save(QString::fromStdString((kScreenshots / "notifier_hover.png").string())));
    notifier_.Hide();
}

}  // namespace
}  // namespace orvane::ui
