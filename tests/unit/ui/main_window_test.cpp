#include "app/load_reg.h"
#include "platform/folders.h"
#include "skin/widgets/animated_label.h"
#include "support/fake_wave_system.h"
#include "support/free_port.h"
#include "ui/core/login_flow.h"
#include "ui/orvane_dlg.h"
#include "ui_fixture.h"

namespace orvane::ui {
namespace {

class MainWindowTest : public test::UiTest {
  protected:
    std::unique_ptr<COrvaneDlg> MakeWindow() {
        auto waves = std::make_unique<test::FakeWaveSystem>();
        auto window = std::make_unique<COrvaneDlg>(
            &settings_,
            COrvaneDlg::Environment{platform::Folders::forThisProcess(), boxes_, std::move(waves)});
        return window;
    }
    QString Status(const COrvaneDlg& window) {
        for (const auto& label : window.Labels()) {
            if (label->Name() == "Call_STATUS") {
                return label->Text();
            }
        }
        return {};
    }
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
    EXPECT_EQ(window->RunModal(), 0);
    EXPECT_EQ(logins, 1);
}

TEST_F(MainWindowTest, LoggedInWindowGoesOnlineAndLogsOffForTwoSecondsOnClose) {
    // Without the XML login the phone service starts from the stored account.
    {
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
    EXPECT_FALSE(online.isEmpty());
    EXPECT_TRUE(logOffTimer);
}

}  // namespace
}  // namespace orvane::ui
