// The demo provider started as scripts/run.sh starts it: a subscriber logs in with a demo
// account (after a refused attempt) through the XML service, calls the echo line through Kamailio,
// hears its own tone back, the account is charged for the call, and stop leaves no process behind.

#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <regex>
#include <thread>

#include "support/audio_check.h"
#include "support/child_process.h"
#include "support/console_process.h"
#include "support/free_port.h"
#include "support/loopback_udp.h"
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
    int Provider(const std::string& command) {
        fs::remove(dir_.path() / (command + ".out"));  // the output is appended to
        return orvane::test::RunCommand({kProvider.string(), command},
                                        (dir_.path() / (command + ".out")).string());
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
    fs::create_directories(dir_.path() / "home");
    const double before = Balance("1001");
    const std::vector<pid_t> pids = TrackedPids();
    ASSERT_EQ(pids.size(), 5u);

    const int sip = [] {
        const orvane::test::LoopbackUdpSocket probe;
        return probe.port();
    }();
    const int rtp = orvane::test::freeRtpPort();
    orvane::test::ConsoleProcess phone(
        {"--profile", (fs::path(ORVANE_SOURCE_DIR) / "assets/skin-source/skin.ini").string(),
         "--proxy", "127.0.0.1:5070", "--local-port", std::to_string(sip), "--rtp-ports",
         std::to_string(rtp) + "-" + std::to_string(rtp + 100), "--codec", "pcmu", "--audio",
         "file:" + tone.string() + "," + heard.string()},
        dir_.path() / "home");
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

}  // namespace
