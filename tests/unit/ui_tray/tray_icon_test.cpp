/*
 * Tests the tray icon with an owner made of two callbacks: one records the command numbers, and
 * the other counts calls, which a right-up notification makes once. Menu texts come from
 * CMessagesMap and are read again before each showing. Left clicks and double clicks send the open
 * command without the menu. The tests also check that an icon set as temporary gives way to the
 * earlier one on RestoreIcon, and that the tooltip is cut to kTrayTooltipLength.
 */
#include "ui/tray/tray_icon.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QPixmap>
#include <vector>

#include "skin/messages_map.h"

namespace orvane::ui {
namespace {

QIcon Plain(QColor colour) {
    QPixmap pixmap(16, 16);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

class TrayIconTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto& texts = skin::CMessagesMap::Instance();
        // & marks shortcut letters, and the non-ASCII letters check that texts pass through
        // unchanged.
        texts.SetText("TRAY_MENU_OPEN", "Orvane ö&ffnen");
        texts.SetText("TRAY_MENU_ABOUT", "Ü&ber Orvane...");
        texts.SetText("TRAY_MENU_CLOSE", "&Beenden");
        tray_.Create([this](int command) { commands_.push_back(command); }, [this] { ++raised_; });
    }
    QStringList MenuTexts() {
        QStringList texts;
        for (const QAction* action : tray_.Menu().actions()) {
            texts << (action->isSeparator() ? "-" : action->text());
        }
        return texts;
    }

    CTrayIcon tray_;
    std::vector<int> commands_;
    int raised_ = 0;
};

TEST_F(TrayIconTest, MenuCarriesTheLanguageTextsBeforeEachShowing) {
    // A right-up shows the menu and calls the second callback once, but sends no command.
    tray_.OnTrayNotification(CTrayIcon::Mouse::kRightUp);
    EXPECT_EQ(MenuTexts(),
              QStringList({"Orvane ö&ffnen", "-", "Ü&ber Orvane...", "-", "&Beenden"}));
    EXPECT_EQ(tray_.Menu().defaultAction(), tray_.Menu().actions().at(0));
    EXPECT_EQ(raised_, 1);
    EXPECT_TRUE(commands_.empty());

    skin::CMessagesMap::Instance().SetText("TRAY_MENU_CLOSE", "&Close");
    tray_.Menu().hide();
    // aboutToShow is emitted by hand, so the refresh runs without a real pop-up and the changed
    // close text appears.
    emit tray_.Menu().aboutToShow();
    EXPECT_EQ(MenuTexts().last(), "&Close");
}

TEST_F(TrayIconTest, LeftClickAndDoubleClicksOpenTheMainWindowWithoutTheMenu) {
    for (auto mouse : {CTrayIcon::Mouse::kLeftUp, CTrayIcon::Mouse::kLeftDoubleClick,
                       CTrayIcon::Mouse::kRightDoubleClick}) {
        tray_.OnTrayNotification(mouse);
    }
    EXPECT_EQ(commands_, std::vector<int>(3, kTrayCommandOpen));
    EXPECT_FALSE(tray_.Menu().isVisible());
    EXPECT_EQ(raised_, 0);
    // A Trigger activation from QSystemTrayIcon also sends open, making four commands in all.
    emit tray_.Icon().activated(QSystemTrayIcon::Trigger);
    EXPECT_EQ(commands_.size(), 4u);
}

TEST_F(TrayIconTest, MenuCommandsReachTheOwner) {
    const auto actions = tray_.Menu().actions();
    // Actions 1 and 3 are separators, so 0, 2 and 4 are open, about and close.
    actions.at(2)->trigger();
    actions.at(4)->trigger();
    actions.at(0)->trigger();
    EXPECT_EQ(commands_,
              (std::vector<int>{kTrayCommandAbout, kTrayCommandClose, kTrayCommandOpen}));
}

TEST_F(TrayIconTest, VoiceMailIconIsTemporaryUntilRestored) {
    const QIcon app = Plain(Qt::green);
    const QIcon mail = Plain(Qt::red);
    // true marks a lasting icon; the later call with false marks a temporary one that RestoreIcon
    // undoes. The restored icon is compared by cacheKey.
    tray_.SetIcon(app, "Orvane", true);
    EXPECT_TRUE(tray_.Added());
    EXPECT_FALSE(tray_.ShowsTemporaryIcon());
    tray_.SetIcon(mail, "Orvane - new voice mail", false);
    EXPECT_TRUE(tray_.ShowsTemporaryIcon());
    EXPECT_EQ(tray_.Tooltip(), "Orvane - new voice mail");
    tray_.RestoreIcon();
    EXPECT_FALSE(tray_.ShowsTemporaryIcon());
    EXPECT_EQ(tray_.Icon().icon().cacheKey(), app.cacheKey());
}

TEST_F(TrayIconTest, TooltipIsCutToWhatTheNotificationAreaKeeps) {
    // 300 characters are cut to the stored tooltip length.
    tray_.SetIcon(Plain(Qt::green), QString(300, 'x'), true);
    EXPECT_EQ(tray_.Tooltip().size(), kTrayTooltipLength);
}

}  // namespace
}  // namespace orvane::ui
