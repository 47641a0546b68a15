// The main window's notices end to end, in a private network namespace: NOTIFY requests reach
// the running phone; a ring tone offered by the provider stand-in is requested, downloaded,
// converted, recorded in the ring-tone file and announced, and a click on the notice makes it
// the ring tone; a text message is announced and acknowledged to the provider.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QTest>
#include <cstring>

#include "app/load_reg.h"
#include "platform/folders.h"
#include "records/record_file.h"
#include "support/fake_wave_system.h"
#include "support/free_port.h"
#include "support/private_network.h"
#include "support/provider_stand_in.h"
#include "support/silent_call_media.h"
#include "ui/core/login_flow.h"
#include "ui/orvane_dlg.h"
#include "ui/tray/taskbar_notifier.h"
#include "ui_fixture.h"

namespace orvane::ui {
namespace {

constexpr const char* kContentKey = "k3y-from-login";
constexpr const char* kNumber = "4990001";
// The default skin's service addresses.
constexpr int kProviderPort = 18080;

void SendNotify(int sip_port, const std::string& event, const std::string& body, int n) {
    const std::string text =
        std::string("NOTIFY sip:") + kNumber +
        "@127.0.0.1 SIP/2.0\r\n"
        "Via: SIP/2.0/UDP 127.0.0.1:5999;branch=z9hG4bKn" +
        std::to_string(n) +
        "\r\n"
        "From: <sip:p@127.0.0.1>;tag=n\r\n"
        "To: <sip:" +
        kNumber +
        "@127.0.0.1>\r\n"
        "Call-ID: n" +
        std::to_string(n) +
        "@127.0.0.1\r\n"
        "CSeq: 1 NOTIFY\r\n"
        "Event: " +
        event + "\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) +
        "\r\n\r\n" + body;
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(sip_port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::sendto(fd, text.data(), text.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    ::close(fd);
}

// A second of a 440 Hz tone as a Sun audio file: 16-bit big-endian PCM, 8,000 Hz, mono.
std::string ToneAu() {
    auto be32 = [](std::string& out, uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            out += static_cast<char>((v >> shift) & 0xFF);
        }
    };
    std::string au = ".snd";
    for (uint32_t v : {24U, 16000U, 3U, 8000U, 1U}) {
        be32(au, v);
    }
    for (int i = 0; i < 8000; ++i) {
        const auto v = static_cast<uint16_t>(static_cast<int16_t>(8000 * ((i / 9) % 2 ? 1 : -1)));
        au += static_cast<char>(v >> 8);
        au += static_cast<char>(v & 0xFF);
    }
    return au;
}

class NoticesTest : public test::UiTest {
  protected:
    void SetUp() override {
        if (::geteuid() != 0 || !test::EnterPrivateNetwork()) {
            GTEST_SKIP() << "needs root for a private network namespace";
        }
#ifndef ORVANE_RINGTONE_CONVERTER
        GTEST_SKIP() << "the ring-tone converter was not built";
#else
        test::UiTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        AddLanguage("language.leg");
        // The window's program folder holds the converter, as the installed program does.
        std::filesystem::create_symlink(ORVANE_RINGTONE_CONVERTER,
                                        tmp_.path() / "orvane-ringtone-convert");
        ASSERT_TRUE(provider_.start(false, kContentKey, kProviderPort)) << provider_.error();
#endif
    }
    test::ProviderStandIn provider_;
};

TEST_F(NoticesTest, RingToneAndTextMessageNoticesFromTheProvider) {
    const int sip_port = test::freeRtpPort();
    {
        auto key = app::CLoadReg::OpenSettingsKey(app::kSettingsKeyPath);
        ASSERT_TRUE(key);
        key->WriteDword("LocalPort", static_cast<uint32_t>(sip_port));
        // SIP straight to the proxy: the NOTIFY requests come from loopback, not a tunnel.
        key->WriteDword("VPNActivated", 0);
    }
    platform::RegistryStore::forUser(platform::Hive::CurrentUser)
        .deleteValue(app::kSettingsKeyPath, "XmlLogin");
    const auto folders =
        platform::Folders::forProgram(tmp_.path(), [](const std::string&) { return std::nullopt; });
    app::ClientSettings settings;
    COrvaneDlg::Environment env{folders, boxes_, std::make_unique<test::FakeWaveSystem>()};
    env.callMedia = [](const sip::VoiceSetup&, bool* sound_device) {
        *sound_device = true;
        return std::unique_ptr<sip::CallMedia>(std::make_unique<test::SilentMedia>());
    };
    std::vector<std::string> browser;
    env.openInBrowser = [&](const std::string& address) { browser.push_back(address); };
    env.webViewFolders = {tmp_.path() / "no-web-view"};
    COrvaneDlg window(&settings, std::move(env));
    window.SetLoginDialog([](app::ClientSettings& s) {
        s.userId = "1001";
        s.pin = "1234";
        return kLoginConfirmed;
    });
    window.Session().didNumber = kNumber;
    window.Session().contentKey = kContentKey;
    window.Session().contentKeyPresent = true;
    ASSERT_TRUE(window.OnInitDialog());
    // The start's network test call gives up after 12 s; then the number is registered.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.Logic().TunnelProfile() == 2; }, 20000));

    provider_.setAnswer("/tones/bell.au", {200, ToneAu()});
    provider_.setAnswer(
        "/api#123",
        {200, "Bell\tRing\tFree\t0\t" + provider_.url("/tones/bell.au") + "\tbell.au\r\n", 0,
         true});
    SendNotify(sip_port, "content-download", "C77,123", 1);
    const bool announced = QTest::qWaitFor([&] { return window.RingtoneNotice(); }, 30000);
    std::string seen;
    for (const auto& request : provider_.requests()) {
        seen += request.method + " " + request.target + "\n";
    }
    ASSERT_TRUE(announced) << "requests:\n"
                           << seen << "notice: " << window.Notifier()->Caption().toStdString();
    auto& texts = skin::CMessagesMap::Instance();
    EXPECT_EQ(window.Notifier()->Caption().split("\r\n").front().toStdString(),
              texts.GetText("NEW_RINGTONE_DOWNLOADED"));
    ASSERT_EQ(settings.downloadedRingTones.size(), 1U);
    const std::string tone = settings.downloadedRingTones[0];
    EXPECT_TRUE(std::filesystem::is_regular_file(tone)) << tone;
    // The list grew in front of the selected tone, so the selection moved with it.
    EXPECT_EQ(settings.rt, 1);
    // The ring-tone file of the user records the tone.
    const auto file = records::RecordFilePath(folders.dataDir(), records::kRingTonePrefix, "1001");
    ASSERT_TRUE(file);
    const auto lines = records::ReadRecordFile(*file, 10);
    ASSERT_EQ(lines.texts.size(), 1U);
    EXPECT_EQ(lines.texts[0], tone);

    // A click on the notice makes the new tone the ring tone.
    window.HandleMessage(WM_NOTIFIER_TEXT_CLICK, 0, 0);
    EXPECT_FALSE(window.RingtoneNotice());
    EXPECT_EQ(settings.rt, 0);
    EXPECT_TRUE(browser.empty());

    // A text message: announced, acknowledged to the provider, opened from the notice.
    SendNotify(sip_port, "content-download", "M55", 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.TextMessagePending(); }, 5000));
    EXPECT_TRUE(window.MessageNotice());
    const bool acknowledged = QTest::qWaitFor(
        [&] {
            for (const auto& request : provider_.requests()) {
                if (request.plain.find("<RequestID>754</RequestID>") != std::string::npos &&
                    request.plain.find("<ContentID>M55</ContentID>") != std::string::npos) {
                    return true;
                }
            }
            return false;
        },
        10000);
    EXPECT_TRUE(acknowledged);
    window.HandleMessage(WM_NOTIFIER_TEXT_CLICK, 0, 0);
    ASSERT_EQ(browser.size(), 1U);
    EXPECT_EQ(browser[0].rfind("http://127.0.0.1:18080/mc?d=", 0), 0U) << browser[0];
    EXPECT_FALSE(window.TextMessagePending());
    window.Notifier()->Hide();
}

}  // namespace
}  // namespace orvane::ui
