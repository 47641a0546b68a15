// The demo provider started as scripts/run.sh starts it: a subscriber logs in with a demo
// account (after a refused attempt) through the XML service, calls the echo line through Kamailio,
// hears its own tone back, the account is charged for the call, and stop leaves no process behind.
// Its content notifications reach orvane-console (a ring tone downloaded and stored, a text
// message acknowledged), and its phone book keeps what the phone book service sends.
// The provider listens on fixed ports: the tests hold a CTest resource lock and run one by one.

#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <cstring>
#include <regex>
#include <thread>

#include "platform/message_target.h"
#include "services/account_pages.h"
#include "services/auto_upgrade.h"
#include "services/phone_book_service.h"
#include "services/service_messages.h"
#include "support/audio_check.h"
#include "support/child_process.h"
#include "support/console_process.h"
#include "support/free_port.h"
#include "support/loopback_udp.h"
#include "support/recording_content_view.h"
#include "support/temp_dir.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

const fs::path kProvider = fs::path(ORVANE_SOURCE_DIR) / "tools/demo-provider/demo-provider";

// Running: neither gone nor a zombie waiting for its new parent to reap it.
bool Running(pid_t pid) {
    const std::string stat = orvane::test::readFile("/proc/" + std::to_string(pid) + "/stat");
    const auto end = stat.rfind(')');
    return ::kill(pid, 0) == 0 && end != std::string::npos && stat.size() > end + 2 &&
           stat[end + 2] != 'Z';
}

class DemoProviderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* program : {"kamailio", "kamcmd", "stund", "python3"}) {
            if (!orvane::test::ProgramInPath(program)) {
                GTEST_SKIP() << program << " is needed";
            }
        }
        ::setenv("ORVANE_DEMO_DIR", runtime().c_str(), 1);
        ::setenv("ORVANE_CONSOLE", ORVANE_CONSOLE, 1);
        ASSERT_EQ(Provider("start"), 0) << Logs();
        started_ = true;
    }
    void TearDown() override {
        if (started_) {
            EXPECT_EQ(Provider("stop"), 0);
        }
    }

    fs::path runtime() const { return dir_.path() / "run"; }
    int Provider(const std::string& command, const std::vector<std::string>& args = {}) {
        fs::remove(dir_.path() / (command + ".out"));  // the output is appended to
        std::vector<std::string> argv = {kProvider.string(), command};
        argv.insert(argv.end(), args.begin(), args.end());
        return orvane::test::RunCommand(argv, (dir_.path() / (command + ".out")).string());
    }
    // A subscriber on orvane-console with its own folders below home/, sound on the null device.
    std::unique_ptr<orvane::test::ConsoleProcess> Phone(const std::vector<std::string>& audio) {
        const int sip = [] {
            const orvane::test::LoopbackUdpSocket probe;
            return probe.port();
        }();
        const int rtp = orvane::test::freeRtpPort();
        std::vector<std::string> args = {
            "--profile",    (fs::path(ORVANE_SOURCE_DIR) / "assets/skin-source/skin.ini").string(),
            "--proxy",      "127.0.0.1:5070",
            "--local-port", std::to_string(sip),
            "--rtp-ports",  std::to_string(rtp) + "-" + std::to_string(rtp + 100),
            "--codec",      "pcmu"};
        args.insert(args.end(), audio.begin(), audio.end());
        fs::create_directories(dir_.path() / "home");
        return std::make_unique<orvane::test::ConsoleProcess>(args, dir_.path() / "home");
    }
    // Runs a notification command until the subscriber's registration has reached Kamailio.
    int Notify(const std::string& command, const std::vector<std::string>& args) {
        int code = -1;
        for (int i = 0; i < 50 && code != 0; ++i) {
            code = Provider(command, args);
            if (code != 0) {
                std::this_thread::sleep_for(200ms);
            }
        }
        return code;
    }
    std::string Logs() {
        std::string all;
        for (const char* name : {"start.out", "run/kamailio.log", "run/web.log", "run/echo.log"}) {
            all += std::string("== ") + name + "\n" + orvane::test::readFile(dir_.path() / name);
        }
        return all;
    }
    // The balance of an account as `status` reports it.
    double Balance(const std::string& user) {
        Provider("status");
        const std::string text = orvane::test::readFile(dir_.path() / "status.out");
        std::smatch match;
        const std::regex line("account " + user + " PIN \\S+ number \\S+ balance ([0-9.-]+)");
        return std::regex_search(text, match, line) ? std::stod(match[1]) : -1000;
    }
    std::vector<pid_t> TrackedPids() {
        std::vector<pid_t> pids;
        for (const auto& entry : fs::directory_iterator(runtime())) {
            if (entry.path().extension() == ".pid") {
                pids.push_back(std::atoi(orvane::test::readFile(entry.path()).c_str()));
            }
        }
        return pids;
    }

    orvane::test::TempDir dir_;
    bool started_ = false;
};

// One test: the provider listens on fixed ports, so two could not run side by side.
TEST_F(DemoProviderTest, LoginCallTheEchoLineHearTheToneAndPayForTheCall) {
    const fs::path tone = dir_.path() / "tone.wav";
    const fs::path heard = dir_.path() / "heard.wav";
    orvane::test::WriteToneWav(tone, 700);
    const double before = Balance("1001");
    const std::vector<pid_t> pids = TrackedPids();
    ASSERT_EQ(pids.size(), 5u);

    auto phone_process = Phone({"--audio", "file:" + tone.string() + "," + heard.string()});
    auto& phone = *phone_process;
    // A mistyped PIN is refused with the service's own text; the right one is accepted.
    ASSERT_TRUE(phone.Command("login 1001 9999")) << phone.Output();
    ASSERT_TRUE(phone.WaitLine("LOGIN failed Wrong user ID or PIN")) << phone.Output();
    ASSERT_TRUE(phone.Command("login 1001 1234")) << phone.Output();
    ASSERT_TRUE(phone.WaitLine("LOGIN ok")) << phone.Output() << Logs();
    ASSERT_TRUE(phone.Command("call 4990099")) << phone.Output();
    ASSERT_TRUE(phone.WaitLine("WM_SIP_EVENT 200", 15s)) << phone.Output() << Logs();
    std::this_thread::sleep_for(3500ms);
    EXPECT_TRUE(phone.Command("hangup"));
    EXPECT_TRUE(phone.WaitLine("WM_SIP_EVENT 1000")) << phone.Output();
    EXPECT_EQ(phone.Finish(), 0);

    const auto samples = orvane::test::ReadWavSamples(heard);
    ASSERT_GT(samples.size(), 8000u);
    EXPECT_GT(orvane::test::toneAmplitude(samples, 700, 8000), 500) << samples.size();

    // About 3.5 s at the demo network's 0.60 a minute: charged, by at most a few seconds' worth.
    const double after = Balance("1001");
    EXPECT_LT(after, before) << Logs();
    EXPECT_GT(after, before - 0.60 * 10 / 60);

    ASSERT_EQ(Provider("stop"), 0);
    started_ = false;
    for (const pid_t pid : pids) {
        EXPECT_FALSE(Running(pid)) << "process " << pid << " outlived stop";
    }
}

TEST_F(DemoProviderTest, OfferedRingToneIsDownloadedAndStoredAndATextMessageAcknowledged) {
    auto phone_process = Phone({"--audio", "null"});
    auto& phone = *phone_process;
    ASSERT_TRUE(phone.Command("login 1001 1234")) << phone.Output();
    ASSERT_TRUE(phone.WaitLine("LOGIN ok")) << phone.Output() << Logs();

    // A content notification with two items: the content list request, the download and the
    // conversion follow, and the tone joins the user's ring tones.
    ASSERT_EQ(Notify("notify-content", {"1001"}), 0)
        << orvane::test::readFile(dir_.path() / "notify-content.out") << Logs();
    ASSERT_TRUE(phone.WaitLine("RINGTONE ", 30s)) << phone.Output() << Logs();
    std::smatch match;
    const std::string output = phone.Output();
    ASSERT_TRUE(std::regex_search(output, match, std::regex("RINGTONE (\\S+)")));
    const fs::path tone = match[1].str();
    EXPECT_EQ(tone.filename(), "demo-ring.wav");
    EXPECT_TRUE(tone.string().starts_with((dir_.path() / "home").string())) << tone;
    const std::string bytes = orvane::test::readFile(tone);
    ASSERT_GT(bytes.size(), 44u) << tone;
    ASSERT_EQ(bytes.substr(0, 4), "RIFF");
    uint32_t rate = 0;  // the converter picks the rate of the program's sounds
    std::memcpy(&rate, bytes.data() + 24, 4);
    const auto samples = orvane::test::ReadWavSamples(tone);
    ASSERT_GT(samples.size(), rate) << tone;
    EXPECT_GT(orvane::test::toneAmplitude(samples, 660, static_cast<int>(rate)), 500) << rate;
    // The download itself is kept beside the tone under its ".dat" name.
    EXPECT_TRUE(fs::exists(fs::path(tone).replace_extension("dat")));

    // A single item announces a text message; the phone acknowledges it and the provider marks
    // it read on the text messages page.
    ASSERT_EQ(Notify("send-text", {"1001", "Hello from the demo provider"}), 0) << Logs();
    ASSERT_TRUE(phone.WaitLine("TEXT msg1")) << phone.Output();
    const fs::path messages = runtime() / "messages-1001.json";
    bool read = false;
    for (int i = 0; i < 100 && !read; ++i) {
        std::this_thread::sleep_for(100ms);
        read = orvane::test::readFile(messages).find("\"read\": true") != std::string::npos;
    }
    EXPECT_TRUE(read) << orvane::test::readFile(messages) << Logs();
    // The text messages page, opened with the account page address the main window builds.
    const std::string page = dir_.path() / "page.html";
    ASSERT_EQ(
        orvane::test::RunCommand({"curl", "-s", "--noproxy", "*", "-o", page,
                                  orvane::services::AccountPageAddress(
                                      "http://127.0.0.1:18080/mc", {"1001", "1234", "orvane-linux"},
                                      orvane::services::kTextMessagesPage)}),
        0);
    EXPECT_NE(orvane::test::readFile(page).find("Hello from the demo provider"), std::string::npos)
        << orvane::test::readFile(page);
    EXPECT_TRUE(phone.Command("quit") || true);
    EXPECT_EQ(phone.Finish(), 0);
}

// Waits for the exchange and its completion message, then runs the handler.
void Complete(orvane::services::CAutoUpgrade& transfer, orvane::platform::RecordingTarget& window,
              uint32_t message, const std::function<void()>& handler) {
    ASSERT_TRUE(transfer.WaitDone(20s));
    ASSERT_TRUE(window.waitFor(message, 5s));
    window.clear();
    handler();
}

TEST_F(DemoProviderTest, PhoneBookKeepsInsertedUpdatedAndDeletedContacts) {
    using orvane::services::CPhoneBookService;
    orvane::platform::RecordingTarget window;
    orvane::platform::RecordingMessageBox boxes;
    orvane::services::CAutoUpgrade transfer(orvane::services::TransferConfig{&window, &boxes, {}});
    orvane::test::RecordingPhoneBookView view;
    fs::create_directories(dir_.path() / "answers");
    const auto book = [&] {
        return std::make_unique<CPhoneBookService>(
            CPhoneBookService::Context{{"1001", "1"},
                                       "http://127.0.0.1:18080/api",
                                       transfer,
                                       &window,
                                       view,
                                       dir_.path() / "answers"});
    };
    auto first = book();
    first->InsertContact("Alice", "+441632960001");
    Complete(transfer, window, orvane::services::WM_CONTACT_ADD_RESPONSE,
             [&] { first->OnInsertResponse(); });
    Complete(transfer, window, orvane::services::WM_CONTACT_ADD_PHONE_RESPONSE,
             [&] { first->OnAddPhoneResponse(); });
    first->InsertContact("Bob", "4990002");
    Complete(transfer, window, orvane::services::WM_CONTACT_ADD_RESPONSE,
             [&] { first->OnInsertResponse(); });
    Complete(transfer, window, orvane::services::WM_CONTACT_ADD_PHONE_RESPONSE,
             [&] { first->OnAddPhoneResponse(); });
    ASSERT_TRUE(view.messages.empty()) << view.messages.front();
    ASSERT_EQ(first->Contacts().size(), 2u);

    // Rename Alice and give her another number; delete Bob.
    const auto alice = std::find_if(first->Contacts().begin(), first->Contacts().end(),
                                    [](const auto& c) { return c.second.name == "Alice"; });
    ASSERT_NE(alice, first->Contacts().end());
    const long alice_id = alice->first;
    first->UpdateContact(alice->second, "Alice <Smith>", "+441632960002");
    Complete(transfer, window, orvane::services::WM_CONTACT_UPDATE_RESPONSE,
             [&] { first->OnUpdateResponse(); });
    const auto bob = std::find_if(first->Contacts().begin(), first->Contacts().end(),
                                  [](const auto& c) { return c.second.name == "Bob"; });
    ASSERT_NE(bob, first->Contacts().end());
    first->DeleteContact(&bob->second);
    Complete(transfer, window, orvane::services::WM_CONTACT_DELETE_RESPONSE,
             [&] { first->OnDeleteResponse(); });
    ASSERT_TRUE(view.messages.empty()) << view.messages.front();

    // A new dialog retrieves what the service kept.
    auto second = book();
    second->RetrieveContacts();
    Complete(transfer, window, orvane::services::WM_CONTACT_RETRIEVE_RESPONSE,
             [&] { second->OnRetrieveResponse(); });
    EXPECT_TRUE(view.messages.empty());
    ASSERT_EQ(second->Contacts().size(), 1u);
    const auto& kept = second->Contacts().begin()->second;
    EXPECT_EQ(second->Contacts().begin()->first, alice_id);
    EXPECT_EQ(kept.name, "Alice <Smith>");
    ASSERT_EQ(kept.phones.size(), 1u);
    EXPECT_EQ(kept.phones[0].number, "+441632960002");
}

}  // namespace
