/*
 * Drives the main window through whole runs on the shared UI fixture. Each test builds the window
 * with a fake wave system and the fixture's recording message boxes, and installs a login callback
 * that answers at once. It then runs the modal loop, with a ten-second timer that forces the loop
 * to end. Timed callbacks read the status label, the timers and the tray while the loop runs, and
 * the checks on the collected values follow once RunModal returns.
 */
#include "app/load_reg.h"
#include "platform/folders.h"
#include "skin/widgets/animated_label.h"
#include "support/fake_wave_system.h"
#include "support/free_port.h"
#include "ui/core/login_flow.h"
#include "ui/orvane_dlg.h"
#include "ui/tray/taskbar_notifier.h"
#include "ui/tray/tray_icon.h"
#include "ui_fixture.h"

namespace orvane::ui {
namespace {

class MainWindowTest : public test::UiTest {
  protected:
    // Each call builds a fresh window over the shared settings_ and the fixture's message boxes;
    // the window takes ownership of the fake wave system.
    std::unique_ptr<COrvaneDlg> MakeWindow() {
        auto waves = std::make_unique<test::FakeWaveSystem>();
        auto window = std::make_unique<COrvaneDlg>(
            &settings_,
            COrvaneDlg::Environment{platform::Folders::forThisProcess(), boxes_, std::move(waves)});
        return window;
    }
    // Searches the window's skin labels for Call_STATUS and returns an empty string when the skin
    // has no such label.
    QString Status(const COrvaneDlg& window) {
        for (const auto& label : window.Labels()) {
            if (label->Name() == "Call_STATUS") {
                return label->Text();
            }
        }
        return {};
    }
    // Handed to each window by pointer, so it has to outlive every window the fixture makes.
    app::ClientSettings settings_;
};

TEST_F(MainWindowTest, ClosingTheStartUpLoginDialogEndsTheProgram) {
    auto window = MakeWindow();
    int logins = 0;
    window->SetLoginDialog([&](app::ClientSettings&) {
        ++logins;
        return kLoginClosedAtStart;
    });
    // Bounded: a window that does not end is closed by force.
    QTimer::singleShot(10000, window.get(), [&] { window->done(-1); });
    // A forced end returns -1, so 0 together with one login shows the program ended by itself
    // after a single prompt.
    EXPECT_EQ(window->RunModal(), 0);
    EXPECT_EQ(logins, 1);
}

TEST_F(MainWindowTest, LoggedInWindowGoesOnlineAndLogsOffForTwoSecondsOnClose) {
    // Without the XML login the phone service starts from the stored account.
    {
        // The block ends the key's life before the window is built, so the port is written ahead
        // of the window reading its settings.
        auto key = app::CLoadReg::OpenSettingsKey(app::kSettingsKeyPath);
        ASSERT_TRUE(key);
        key->WriteDword("LocalPort", static_cast<uint32_t>(test::freeRtpPort()));
    }
    platform::RegistryStore::forUser(platform::Hive::CurrentUser)
        .deleteValue(app::kSettingsKeyPath, "XmlLogin");
    auto window = MakeWindow();
    window->SetLoginDialog([](app::ClientSettings& s) {
        s.userId = "1001";
        s.pin = "1234";
        return kLoginConfirmed;
    });
    QString online;
    QString loggingOff;
    bool logOffTimer = false;
    // While the loop runs, this reads the online status and then calls close(). Closing starts the
    // log-off: the status changes, the log-off timer is running and the window is still visible.
    // Firing the timer hook by hand then ends the log-off without waiting two seconds.
    QTimer::singleShot(300, window.get(), [&] {
        online = Status(*window);
        EXPECT_TRUE(window->Logic().ServiceStarted());
        window->Logic().SetDidNumber("4990001");
        window->close();
        loggingOff = Status(*window);
        logOffTimer = window->IsTimerActive(kTimerLogOff);
        EXPECT_TRUE(window->isVisible());
        window->OnTimerHook(kTimerLogOff);
    });
    QTimer::singleShot(10000, window.get(), [&] { window->done(-1); });
    EXPECT_EQ(window->RunModal(), 0);
    // The window shows the texts of its language file.
    auto& texts = skin::CMessagesMap::Instance();
    EXPECT_EQ(online.toStdString(), texts.GetText("ONLINE_STATUS_LABEL"));
    EXPECT_EQ(loggingOff.toStdString(), texts.GetText("LOGINGOFF_STATUS_LABEL"));
    // If both the label and the language text were missing, the equality above would pass on two
    // empty strings; this check rules that out.
    EXPECT_FALSE(online.isEmpty());
    EXPECT_TRUE(logOffTimer);
}

TEST_F(MainWindowTest, VoiceMailPopsUpTheNotifierAndTheMailIconUntilClickedOrCleared) {
    auto& texts = skin::CMessagesMap::Instance();
    auto window = MakeWindow();
    window->SetLoginDialog([](app::ClientSettings&) { return kLoginClosedAtStart; });
    ASSERT_TRUE(window->OnInitDialog());
    QCoreApplication::processEvents();  // the tray icon comes once the window is up
    // Fixed texts make the expected captions and tooltips below independent of the installed
    // language file.
    texts.SetText("IDS_NOTIFICATION_MAIL", "New voice mail");
    texts.SetText("APP_NAME", "Orvane");
    texts.SetText("NEW_VM", " - new voice mail");
    ASSERT_NE(window->Tray(), nullptr);
    ASSERT_NE(window->Notifier(), nullptr);
    EXPECT_EQ(window->Tray()->Tooltip(), QString::fromStdString(texts.GetText("APP_NAME")));

    // Event 2003 raises the notifier and appends NEW_VM to APP_NAME in the tooltip, which gives
    // "Orvane - new voice mail".
    window->Logic().OnSipEvent(2003, false);
    EXPECT_EQ(window->Notifier()->CurrentState(), CTaskbarNotifier::State::kAppearing);
    EXPECT_EQ(window->Notifier()->Caption(), "New voice mail");
    EXPECT_EQ(window->Tray()->Tooltip(), "Orvane - new voice mail");

    // A click on the notifier's text hides it and puts the application icon back.
    window->HandleMessage(WM_NOTIFIER_TEXT_CLICK, 0, 0);
    EXPECT_EQ(window->Notifier()->CurrentState(), CTaskbarNotifier::State::kHidden);
    EXPECT_EQ(window->Tray()->Tooltip(), "Orvane");

    // After 2003 followed by 2004 the tooltip is plain again, so 2004 undoes what 2003 set; Hide()
    // below takes down the notifier that this 2003 raised again.
    window->Logic().OnSipEvent(2003, false);
    window->Logic().OnSipEvent(2004, false);
    EXPECT_EQ(window->Tray()->Tooltip(), "Orvane");
    window->Notifier()->Hide();
}

}  // namespace
}  // namespace orvane::ui
