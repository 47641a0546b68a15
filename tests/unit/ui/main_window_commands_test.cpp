// The main window's commands, notices and records on the offscreen platform: the recent
// numbers, the call log, web pages (in the browser when there is no web view module), the
// text-message notice, the tray and the language re-apply.
#include <QCoreApplication>
#include <QMenu>
#include <QTest>

#include "app/load_reg.h"
#include "platform/folders.h"
#include "records/call_log_file.h"
#include "records/recent_numbers.h"
#include "services/service_messages.h"
#include "sip/window_messages.h"
#include "skin/widgets/bitmap_slider.h"
#include "skin/widgets/color_edit.h"
#include "support/fake_wave_system.h"
#include "ui/call_log_dlg.h"
#include "ui/core/login_flow.h"
#include "ui/core/settings_checks.h"
#include "ui/orvane_dlg.h"
#include "ui/phone_book_dlg.h"
#include "ui/settings_dlg.h"
#include "ui/tray/taskbar_notifier.h"
#include "ui/tray/tray_icon.h"
#include "ui_fixture.h"

namespace orvane::ui {
namespace {

class MainWindowCommandsTest : public test::UiTest {
  protected:
    void SetUp() override {
        test::UiTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        AddLanguage("language.leg");
        folders_ = platform::Folders::forProgram(tmp_.path(), [this](const std::string& name) {
            return name == "XDG_CONFIG_HOME"
                       ? std::optional<std::string>((tmp_.path() / "config").string())
                       : std::nullopt;
        });
    }
    // Texts the tests compare with, set after the window loaded its language file.
    static void SetTexts() {
        auto& texts = skin::CMessagesMap::Instance();
        texts.SetText("APP_NAME", "Orvane");
        texts.SetText("IDS_NEW_TEXT_MESSAGE", "New message");
        texts.SetText("IDS_CLICK_HERE_TO_READ_IT", "Click to read");
        texts.SetText("IGNORE", "Ignore");
        texts.SetText("IDS_NEW_TEXT_MESSAGE_ICON", "Orvane - unread message");
        texts.SetText("IDC_TEXT_MESSAGES_BROWSER_TITLE", "Messages");
        texts.SetText("IDS_NOTIFICATION_ALERADY_RUNNING", "Still running");
    }
    std::unique_ptr<COrvaneDlg> MakeWindow() {
        COrvaneDlg::Environment env{folders_, boxes_, std::make_unique<test::FakeWaveSystem>()};
        env.openInBrowser = [this](const std::string& address) { browser_.push_back(address); };
        env.webViewFolders = {tmp_.path() / "no-web-view"};
        auto window = std::make_unique<COrvaneDlg>(&settings_, std::move(env));
        window->SetLoginDialog([](app::ClientSettings&) { return kLoginClosedAtStart; });
        EXPECT_TRUE(window->OnInitDialog());
        // No start-up login dialog: the tests drive the logged-in window.
        window->KillTimer(kTimerLogin);
        // The tray icon and the notifier come just after start-up.
        QCoreApplication::processEvents();
        window->Session().accountUser = "1001";
        window->Session().accountPin = "1234";
        window->Logic().SetServiceStarted(true);
        SetTexts();
        window->ReapplyTexts();
        return window;
    }
    // A call to `number` that connects and ends with the hang-up button.
    static void ConnectedCall(COrvaneDlg& window, const std::string& number) {
        window.NumberField().setText(QString::fromStdString(number));
        ASSERT_TRUE(window.Dial());
        window.Logic().OnSipEvent(200, false);
        window.OnSkinButton(22, 0, 0);
    }

    platform::Folders folders_ = platform::Folders::forThisProcess();
    app::ClientSettings settings_;
    std::vector<std::string> browser_;
};

TEST_F(MainWindowCommandsTest,
       EleventhConnectedNumberPushesOutTheOldestAndTheListOutlivesTheWindow) {
    {
        auto window = MakeWindow();
        for (int i = 0; i < 11; ++i) {
            ConnectedCall(*window, "49900" + std::to_string(10 + i));
        }
        const auto& numbers = window->RecentNumbers().Numbers();
        ASSERT_EQ(numbers.size(), 10U);
        EXPECT_EQ(numbers.front(), "4990020");
        EXPECT_EQ(numbers.back(), "4990011");
        // Button 19 shows them, newest first.
        window->OnSkinButton(19, 0, 0);
        ASSERT_NE(window->RecentNumbersMenu(), nullptr);
        ASSERT_EQ(window->RecentNumbersMenu()->actions().size(), 10);
        EXPECT_EQ(window->RecentNumbersMenu()->actions().front()->text(), "4990020");
        window->RecentNumbersMenu()->hide();
        // Closing writes the file of the account.
        window->close();
    }
    auto window = MakeWindow();
    EXPECT_TRUE(window->RecentNumbers().Numbers().empty());
    window->LoadRecentNumbers();
    ASSERT_EQ(window->RecentNumbers().Numbers().size(), 10U);

    // Choosing a recent number fills the field and dials nothing.
    window->OnMenuCommand(records::kRecentNumberFirstCommand + 2);
    EXPECT_EQ(window->NumberField().text(), "4990018");
    EXPECT_FALSE(window->Logic().CallActive());
    // A command past the list changes nothing.
    window->OnMenuCommand(records::kRecentNumberFirstCommand + 9);
    EXPECT_EQ(window->NumberField().text(), "4990011");
}

TEST_F(MainWindowCommandsTest, EndedCallsAreWrittenToTheUsersCallLog) {
    settings_.userId = "alice";
    settings_.dialerSettings[app::kCallLogDurationFormat] = 1;
    auto window = MakeWindow();
    ConnectedCall(*window, "4990099");
    // A failed attempt is logged too; a cancelled one (487) is not.
    window->NumberField().setText("4990098");
    window->Dial();
    window->Logic().OnSipEvent(486, false);
    window->NumberField().setText("4990097");
    window->Dial();
    window->Logic().OnSipEvent(487, false);

    const auto log = records::CallLogFile({folders_.dataDir(), "alice"}).Load();
    ASSERT_TRUE(log.opened);
    ASSERT_EQ(log.records.size(), 2U);
    EXPECT_EQ(log.records[0].fields[2], "4990099");
    EXPECT_EQ(log.records[0].fields[4], "Outbound");
    EXPECT_EQ(log.records[0].fields[5], "00:00:00");
    EXPECT_EQ(log.records[1].fields[2], "4990098");
    // Another user's log stays apart.
    EXPECT_FALSE(records::CallLogFile({folders_.dataDir(), "bob"}).Load().opened);
}

TEST_F(MainWindowCommandsTest, CallLogButtonOpensTheLogOnlyOutsideACall) {
    settings_.userId = "alice";
    auto window = MakeWindow();
    window->NumberField().setText("4990099");
    window->Dial();
    window->OnSkinButton(38, 0, 0);
    EXPECT_EQ(window->CallLog(), nullptr);
    window->OnSkinButton(22, 0, 0);
    window->OnSkinButton(38, 0, 0);
    ASSERT_NE(window->CallLog(), nullptr);
    EXPECT_TRUE(window->CallLog()->isVisible());
    window->CallLog()->hide();
}

TEST_F(MainWindowCommandsTest, WebPagesOpenInTheBrowserWithoutTheWebViewModule) {
    auto window = MakeWindow();
    struct Case {
        int button;
        std::string base;
    };
    for (const Case& c :
         {Case{23, "http://127.0.0.1:18080/?d="}, Case{32, "http://127.0.0.1:18080/?d="},
          Case{39, "http://127.0.0.1:18080/mc?d="}, Case{40, "http://127.0.0.1:18080/mc?d="}}) {
        browser_.clear();
        window->OnSkinButton(c.button, 0, 0);
        ASSERT_EQ(browser_.size(), 1U) << c.button;
        EXPECT_EQ(browser_[0].rfind(c.base, 0), 0U) << browser_[0];
        EXPECT_GT(browser_[0].size(), c.base.size()) << "the protected account part";
    }
    EXPECT_TRUE(window->WebDialogs().empty());
}

TEST_F(MainWindowCommandsTest, TextMessageNoticeWaitsUntilTheTrayOrTheNotifierOpensIt) {
    auto window = MakeWindow();
    window->Logic().OnSipEvent(2006, false);
    EXPECT_TRUE(window->TextMessagePending());
    EXPECT_TRUE(window->MessageNotice());
    EXPECT_EQ(window->Notifier()->Caption(), "New message\r\n\r\nClick to read\r\nIgnore");
    EXPECT_EQ(window->Tray()->Tooltip(), "Orvane - unread message");

    // Tray Open with a message pending opens the messages page instead of the window.
    window->hide();
    window->OnMenuCommand(kTrayCommandOpen);
    ASSERT_EQ(browser_.size(), 1U);
    EXPECT_EQ(browser_[0].rfind("http://127.0.0.1:18080/mc?d=", 0), 0U);
    EXPECT_FALSE(window->TextMessagePending());
    EXPECT_EQ(window->Tray()->Tooltip(), "Orvane");
    EXPECT_FALSE(window->isVisible());
    // With nothing pending, Open shows the window.
    window->OnMenuCommand(kTrayCommandOpen);
    EXPECT_TRUE(window->isVisible());

    // A click below the text only dismisses the notice; a click on the text opens the page.
    window->Logic().OnSipEvent(2006, false);
    window->HandleMessage(WM_NOTIFIER_OTHER_CLICK, 0, 0);
    EXPECT_EQ(window->Notifier()->CurrentState(), CTaskbarNotifier::State::kHidden);
    EXPECT_EQ(browser_.size(), 1U);
    window->Logic().OnSipEvent(2006, false);
    window->HandleMessage(WM_NOTIFIER_TEXT_CLICK, 0, 0);
    EXPECT_EQ(browser_.size(), 2U);
    EXPECT_FALSE(window->MessageNotice());
    EXPECT_EQ(window->Tray()->Tooltip(), "Orvane");
    window->Notifier()->Hide();
}

TEST_F(MainWindowCommandsTest, HideToTrayAnnouncesItAndLeavesTheCallAlone) {
    auto window = MakeWindow();
    window->show();
    window->NumberField().setText("4990099");
    window->Dial();
    window->OnSkinButton(13, 0, 0);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->Notifier()->Caption(), "Still running");
    EXPECT_TRUE(window->Logic().CallActive());
    // Close is refused during the call.
    window->OnSkinButton(14, 0, 0);
    QTest::qWait(50);
    EXPECT_TRUE(window->Logic().CallActive());
    window->Notifier()->Hide();
}

TEST_F(MainWindowCommandsTest, EnterWithAnEmptyFieldAndEscWithoutACallDoNothing) {
    auto window = MakeWindow();
    window->show();
    QTest::keyClick(window.get(), Qt::Key_Return);
    EXPECT_FALSE(window->Logic().CallActive());
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_TRUE(window->isVisible());
    window->NumberField().setText("4990099");
    QTest::keyClick(window.get(), Qt::Key_Return);
    EXPECT_TRUE(window->Logic().CallActive());
    // Esc hangs up.
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_FALSE(window->Logic().CallActive());
    EXPECT_TRUE(window->isVisible());
}

TEST_F(MainWindowCommandsTest, SkinMenuRunsItsEntriesAndTakesNewTextsAfterALanguageChange) {
    auto& texts = skin::CMessagesMap::Instance();
    auto window = MakeWindow();
    texts.SetText("MENU1_4", "Phone book");
    window->ReapplyTexts();
    QMenu* menu = window->SkinMenu(0);
    ASSERT_NE(menu, nullptr);
    // The default skin's menu 1: five items and two separators.
    ASSERT_EQ(menu->actions().size(), 7);
    EXPECT_TRUE(menu->actions()[2]->isSeparator());
    EXPECT_EQ(menu->actions()[3]->text(), "Phone book");

    // Entry 4 is type 11: the phone book, created on first use.
    window->OnMenuCommand(32803 + 3);
    bool phone_book_shown = false;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        phone_book_shown |= dynamic_cast<CPhoneBookDlg*>(widget) != nullptr && widget->isVisible();
    }
    EXPECT_TRUE(phone_book_shown);
    // A separator's command does nothing.
    window->OnMenuCommand(32803 + 2);

    texts.SetText("MENU1_4", "Telefonbuch");
    texts.SetText("APP_NAME", "Orvane (de)");
    window->ReapplyTexts();
    EXPECT_EQ(menu->actions()[3]->text(), "Telefonbuch");
    EXPECT_EQ(window->Tray()->Tooltip(), "Orvane (de)");
    texts.SetText("APP_NAME", "Orvane");
}

}  // namespace
}  // namespace orvane::ui

namespace orvane::ui {
namespace {

int TrackbarPosition(const COrvaneDlg& window, const std::string& name) {
    for (const auto& bar : window.Trackbars()) {
        if (bar->Name() == name) {
            return bar->Position();
        }
    }
    return -1;
}

TEST_F(MainWindowCommandsTest, SmallButtonsAndTheCallTimeoutNotice) {
    auto window = MakeWindow();
    skin::CMessagesMap::Instance().SetText("IDS_NOTIFICATION_GENERAL",
                                           "The call could not be made");
    // The dial pad types into the number field.
    for (int button = 1; button <= 12; ++button) {
        window->OnSkinButton(button, 0, 0);
    }
    EXPECT_EQ(window->NumberField().text(), "123456789*0#");
    // 21 empties it.
    window->OnSkinButton(21, 0, 0);
    EXPECT_TRUE(window->NumberField().text().isEmpty());
    // 15 and 16 turn microphone and speaker down.
    ASSERT_GT(TrackbarPosition(*window, "TRACKBAR_MIC"), 0);
    window->OnSkinButton(15, 0, 0);
    EXPECT_EQ(TrackbarPosition(*window, "TRACKBAR_MIC"), 0);
    EXPECT_GT(TrackbarPosition(*window, "TRACKBAR_SP"), 0);
    window->OnSkinButton(16, 0, 0);
    EXPECT_EQ(TrackbarPosition(*window, "TRACKBAR_SP"), 0);
    // 36: nothing sets the previous number, so it only empties the field.
    window->NumberField().setText("4990099");
    window->OnSkinButton(36, 0, 0);
    EXPECT_TRUE(window->NumberField().text().isEmpty());
    EXPECT_FALSE(window->Logic().CallActive());
    // WM_SIP_CALL_TIMEOUT announces the failure.
    window->HandleMessage(sip::WM_SIP_CALL_TIMEOUT, 0, 0);
    EXPECT_EQ(window->Notifier()->Caption(), "The call could not be made");
    window->Notifier()->Hide();
    // The promotion opens at its own place, here in the browser.
    window->ShowPromotion("http://127.0.0.1:18080/promo", "10,20,300,200", "Offer");
    ASSERT_EQ(browser_.size(), 1U);
    EXPECT_EQ(browser_[0], "http://127.0.0.1:18080/promo");
}

}  // namespace
}  // namespace orvane::ui

namespace orvane::ui {
namespace {

TEST_F(MainWindowCommandsTest, SettingsOpenOnlyWhenIdleExceptAtTheSocketFailurePage) {
    auto window = MakeWindow();
    // Closes a settings dialog as soon as it runs modally and notes its page.
    int shown_page = 0;
    QTimer closer;
    closer.setInterval(20);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* dialog = dynamic_cast<CSettingsDlg*>(QApplication::activeModalWidget())) {
            shown_page = dialog->Page();
            dialog->done(CSettingsDlg::kCancel);
        }
    });
    closer.start();
    window->Logic().SetServiceStarted(false);
    window->OnSkinButton(17, 0, 0);
    QTest::qWait(50);
    EXPECT_EQ(shown_page, 0);

    // A failed SIP socket opens the network page whatever the state.
    window->HandleMessage(sip::WM_SIP_SOCKET_FAILED, 0, 0);
    EXPECT_EQ(shown_page, kPageProxy);
    EXPECT_FALSE(window->Logic().SettingsOpen());

    window->Logic().SetServiceStarted(true);
    shown_page = 0;
    window->OnSkinButton(17, 0, 0);
    EXPECT_EQ(shown_page, kPageAudio);
}

}  // namespace
}  // namespace orvane::ui
