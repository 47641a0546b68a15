// Click to call at window level: the click-to-call component's datagram on the control port
// makes the running, idle phone dial; during a call, or before the phone service started, it is
// ignored. The test runs in a private network namespace, so the fixed control port is free.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QTest>
#include <cstring>

#include "app/load_reg.h"
#include "platform/folders.h"
#include "sip/udp_socket_data.h"
#include "sip/window_messages.h"
#include "skin/widgets/color_edit.h"
#include "support/fake_wave_system.h"
#include "support/free_port.h"
#include "support/private_network.h"
#include "support/silent_call_media.h"
#include "ui/core/login_flow.h"
#include "ui/orvane_dlg.h"
#include "ui_fixture.h"

namespace orvane::ui {
namespace {

// What pemba's Call sends: the number alone, from 127.0.0.1:65001 to the control port.
void SendClickToCall(const std::string& number) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    from.sin_port = htons(65001);
    from.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from), 0);
    sockaddr_in to = from;
    to.sin_port = htons(sip::kControlPort);
    ::sendto(fd, number.data(), number.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    ::close(fd);
}

class ClickToCallTest : public test::UiTest {
  protected:
    void SetUp() override {
        if (::geteuid() != 0 || !test::EnterPrivateNetwork()) {
            GTEST_SKIP() << "needs root for a private network namespace";
        }
        test::UiTest::SetUp();
    }
};

TEST_F(ClickToCallTest, DatagramDialsWhenIdleAndIsIgnoredDuringACallOrBeforeTheService) {
    {
        auto key = app::CLoadReg::OpenSettingsKey(app::kSettingsKeyPath);
        ASSERT_TRUE(key);
        key->WriteDword("LocalPort", static_cast<uint32_t>(test::freeRtpPort()));
    }
    platform::RegistryStore::forUser(platform::Hive::CurrentUser)
        .deleteValue(app::kSettingsKeyPath, "XmlLogin");
    app::ClientSettings settings;
    COrvaneDlg::Environment env{platform::Folders::forThisProcess(), boxes_,
                                std::make_unique<test::FakeWaveSystem>()};
    env.callMedia = [](const sip::VoiceSetup&, bool* sound_device) {
        *sound_device = true;
        return std::unique_ptr<sip::CallMedia>(std::make_unique<test::SilentMedia>());
    };
    auto window = std::make_unique<COrvaneDlg>(&settings, std::move(env));
    window->SetLoginDialog([](app::ClientSettings& s) {
        s.userId = "1001";
        s.pin = "1234";
        return kLoginConfirmed;
    });
    // Before the service started there is no phone to dial with.
    window->HandleMessage(sip::WM_SIP_CONTROL_DATAGRAM, 0, 0);
    EXPECT_FALSE(window->Logic().CallActive());

    ASSERT_TRUE(window->OnInitDialog());
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->Logic().ServiceStarted(); }, 5000));
    // The phone takes one call at a time: the network test call of the start goes first. Nothing
    // answers it here, so it gives up after 12 s and the second tunnel profile is chosen.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->Logic().TunnelProfile() == 2; }, 20000));
    EXPECT_TRUE(window->NumberField().text().isEmpty());

    SendClickToCall("4990099");
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->Logic().CallActive(); }, 5000));
    EXPECT_EQ(window->NumberField().text(), "4990099");
    EXPECT_EQ(window->Logic().Record().number, "4990099");

    // During the call a second number is fetched and dropped.
    SendClickToCall("4990002");
    QTest::qWait(500);
    EXPECT_EQ(window->NumberField().text(), "4990099");
    EXPECT_EQ(window->Logic().Record().number, "4990099");

    window->OnSkinButton(22, 0, 0);
    EXPECT_FALSE(window->Logic().CallActive());
    // The dropped number is not dialled later.
    window->HandleMessage(sip::WM_SIP_CONTROL_DATAGRAM, 0, 0);
    EXPECT_FALSE(window->Logic().CallActive());
}

}  // namespace
}  // namespace orvane::ui
