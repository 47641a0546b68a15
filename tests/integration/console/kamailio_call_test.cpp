// Two phones (two orvane-console processes) register with Kamailio as registrar and
// record-routing proxy with digest authentication, one calls the other through it, audio and
// DTMF flow both ways, either side hangs up, and unregister-all leaves no binding; a registrar
// granting 10 s sees the binding refreshed in time.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <mutex>
#include <thread>

#include "support/audio_check.h"
#include "support/child_process.h"
#include "support/console_process.h"
#include "support/free_port.h"
#include "support/loopback_udp.h"
#include "support/run_process.h"
#include "support/temp_dir.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using orvane::test::ConsoleProcess;
using orvane::test::ReadWavSamples;
using orvane::test::WriteToneWav;

constexpr char kModules[] = "/usr/lib/x86_64-linux-gnu/kamailio/modules/";

// A registrar and record-routing proxy written the way a provider writes one: requests inside a
// dialog (they carry a To tag) follow their Route set by loose_route(); REGISTER goes to save(),
// which handles "Contact: *" with "Expires: 0" and checks the CSeq of each refresh. Every request
// Kamailio sends on is logged with its destination, so a test sees where ACK and BYE went.
std::string KamailioConfig(int port, const fs::path& control, int maxExpires) {
    return std::string("#!KAMAILIO\n") +
           "debug=1\nlog_stderror=yes\nfork=yes\nchildren=2\nauto_aliases=no\n"
           "listen=udp:127.0.0.1:" +
           std::to_string(port) + "\n" + "alias=\"127.0.0.1:" + std::to_string(port) +
           "\"\n"
           "mpath=\"" +
           kModules +
           "\"\n"
           "loadmodule \"tm.so\"\nloadmodule \"sl.so\"\nloadmodule \"rr.so\"\n"
           "loadmodule \"pv.so\"\nloadmodule \"maxfwd.so\"\nloadmodule \"textops.so\"\n"
           "loadmodule \"siputils.so\"\nloadmodule \"usrloc.so\"\nloadmodule \"registrar.so\"\n"
           "loadmodule \"auth.so\"\nloadmodule \"htable.so\"\nloadmodule \"nathelper.so\"\n"
           "loadmodule \"ctl.so\"\nloadmodule \"kex.so\"\nloadmodule \"xlog.so\"\n"
           "modparam(\"htable\", \"htable\", \"users=>size=4;\")\n"
           "modparam(\"usrloc\", \"db_mode\", 0)\n"
           "modparam(\"usrloc\", \"timer_interval\", 1)\n"
           "modparam(\"registrar\", \"received_avp\", \"$avp(RECEIVED)\")\n"
           "modparam(\"registrar\", \"min_expires\", 1)\n"
           "modparam(\"registrar\", \"max_expires\", " +
           std::to_string(maxExpires) +
           ")\n"
           "modparam(\"nathelper\", \"received_avp\", \"$avp(RECEIVED)\")\n"
           "modparam(\"nathelper\", \"natping_interval\", 0)\n"
           "modparam(\"ctl\", \"binrpc\", \"unix:" +
           control.string() +
           "\")\n"
           "event_route[htable:mod-init] {\n"
           "    $sht(users=>1001) = \"secret\";\n"
           "    $sht(users=>1002) = \"hidden\";\n"
           "}\n"
           "request_route {\n"
           "    xlog(\"L_ERR\", \"REQUEST $rm $ru cseq $cs from $si:$sp\\n\");\n"
           "    force_rport();\n"
           "    if (has_totag()) {\n"
           "        if (loose_route()) { t_relay(); exit; }\n"
           "        if (is_method(\"ACK\")) { if (t_check_trans()) { t_relay(); } exit; }\n"
           "        sl_send_reply(\"404\", \"Not here\"); exit;\n"
           "    }\n"
           "    if (is_method(\"CANCEL\")) { if (t_check_trans()) { t_relay(); } exit; }\n"
           "    if (is_method(\"ACK\")) { if (t_check_trans()) { t_relay(); } exit; }\n"
           "    if (is_method(\"REGISTER\")) {\n"
           "        if (!pv_www_authenticate(\"$td\", \"$sht(users=>$au)\", \"0\")) {\n"
           "            www_challenge(\"$td\", \"0\"); exit;\n"
           "        }\n"
           "        fix_nated_register();\n"
           "        if (!save(\"location\")) { sl_reply_error(); }\n"
           "        exit;\n"
           "    }\n"
           "    if (is_method(\"INVITE\")) {\n"
           "        if (!pv_proxy_authenticate(\"orvane\", \"$sht(users=>$au)\", \"0\")) {\n"
           "            proxy_challenge(\"orvane\", \"0\"); exit;\n"
           "        }\n"
           "        consume_credentials();\n"
           "        fix_nated_contact(); fix_nated_sdp(\"2\");\n"
           "        record_route();\n"
           "        if (!lookup(\"location\")) { sl_send_reply(\"404\", \"Not Found\"); exit; }\n"
           "        t_on_reply(\"NAT\");\n"
           "        t_relay(); exit;\n"
           "    }\n"
           "    sl_send_reply(\"405\", \"Method Not Allowed\");\n"
           "}\n"
           "onreply_route {\n"
           "    xlog(\"L_ERR\", \"REPLY $rs $rr cseq $cs from $si:$sp\\n\");\n"
           "}\n"
           "onreply_route[NAT] {\n"
           "    if (nat_uac_test(\"1\")) { fix_nated_contact(); }\n"
           "    if (has_body(\"application/sdp\")) { fix_nated_sdp(\"2\"); }\n"
           "}\n"
           "onsend_route {\n"
           "    if (is_request()) { xlog(\"L_ERR\", \"SENT $rm to $sndto(ip):$sndto(port)\\n\"); "
           "}\n"
           "}\n";
}

int FreePort() {
    const orvane::test::LoopbackUdpSocket probe;
    return probe.port();
}

class KamailioCallTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!orvane::test::ProgramInPath("kamailio") || !orvane::test::ProgramInPath("kamcmd")) {
            GTEST_SKIP() << "kamailio and kamcmd are needed";
        }
        port_ = FreePort();
        control_ = dir_.path() / "ctl";
        const fs::path config = dir_.path() / "kamailio.cfg";
        orvane::test::writeFile(config, KamailioConfig(port_, control_, maxExpires_));
        log_ = dir_.path() / "kamailio.log";
        pid_ = orvane::test::SpawnProcess({"kamailio", "-f", config.string(), "-DD", "-E", "-Y",
                                           dir_.path().string(), "-w", dir_.path().string()},
                                          log_.string());
        ASSERT_GT(pid_, 0);
        for (int i = 0; i < 100 && !fs::exists(control_); ++i) {
            std::this_thread::sleep_for(50ms);
        }
        ASSERT_TRUE(fs::exists(control_)) << orvane::test::readFile(log_);
    }
    void TearDown() override { orvane::test::StopProcess(pid_); }

    std::string Bindings() {
        const fs::path out = dir_.path() / "ul.txt";
        fs::remove(out);
        orvane::test::RunCommand({"kamcmd", "-s", "unix:" + control_.string(), "ul.dump"},
                                 out.string());
        return orvane::test::readFile(out);
    }
    bool WaitBindings(const std::function<bool(const std::string&)>& done) {
        for (int i = 0; i < 100; ++i) {
            if (done(Bindings())) {
                return true;
            }
            std::this_thread::sleep_for(100ms);
        }
        return false;
    }

    std::vector<std::string> PhoneArgs(int localPort, int rtpLow, const fs::path& in,
                                       const fs::path& out) const {
        return {"--proxy",      "127.0.0.1:" + std::to_string(port_),
                "--local-port", std::to_string(localPort),
                "--rtp-ports",  std::to_string(rtpLow) + "-" + std::to_string(rtpLow + 100),
                "--stun",       "off",
                "--codec",      "pcmu",
                "--audio",      "file:" + in.string() + "," + out.string()};
    }

    // Where Kamailio sent requests of a method: "127.0.0.1:port" per request, in order.
    std::vector<std::string> SentTo(const std::string& method) {
        std::vector<std::string> sent;
        const std::string log = orvane::test::readFile(log_);
        const std::string mark = "SENT " + method + " to ";
        for (size_t at = log.find(mark); at != std::string::npos; at = log.find(mark, at + 1)) {
            const size_t from = at + mark.size();
            sent.push_back(log.substr(from, log.find('\n', from) - from));
        }
        return sent;
    }

    // Phone a (user 1001) registers 4990001 and phone b (user 1002) 4990002.
    void StartAndRegister(ConsoleProcess& a, ConsoleProcess& b) {
        ASSERT_TRUE(a.Command("start 1001 secret")) << a.Output();
        ASSERT_TRUE(b.Command("start 1002 hidden")) << b.Output();
        ASSERT_TRUE(a.Command("register 4990001"));
        ASSERT_TRUE(b.Command("register 4990002"));
        ASSERT_TRUE(WaitBindings([](const std::string& dump) {
            return dump.find("4990001") != std::string::npos &&
                   dump.find("4990002") != std::string::npos;
        })) << Bindings()
            << orvane::test::readFile(log_);
    }

    // Kamailio sent requests of the method to the phone on port `to` and none to the phone on
    // port `notTo`. (The request-URI names the proxy, so Kamailio may first pass a request to
    // itself before it follows the route to the phone.)
    bool ReachedOnly(const std::string& method, int to, int notTo) {
        const auto sent = SentTo(method);
        const auto has = [&](int port) {
            return std::find(sent.begin(), sent.end(), "127.0.0.1:" + std::to_string(port)) !=
                   sent.end();
        };
        return has(to) && !has(notTo);
    }

    int maxExpires_ = 3600;  // the longest registration Kamailio grants
    orvane::test::TempDir dir_;
    int port_ = 0;
    fs::path control_;
    fs::path log_;
    pid_t pid_ = -1;
};

TEST_F(KamailioCallTest, TwoPhonesCallThroughARecordRoutingProxyWithAudioDtmfAndUnregister) {
    const fs::path toneA = dir_.path() / "a.wav";
    const fs::path toneB = dir_.path() / "b.wav";
    const fs::path heardA = dir_.path() / "heard_a.wav";
    const fs::path heardB = dir_.path() / "heard_b.wav";
    WriteToneWav(toneA, 440);
    WriteToneWav(toneB, 1000);
    fs::create_directories(dir_.path() / "homeA");
    fs::create_directories(dir_.path() / "homeB");
    const int rtpA = orvane::test::freeRtpPort();
    const int rtpB = orvane::test::freeRtpPort();
    const int sipA = FreePort();
    const int sipB = FreePort();
    ConsoleProcess a(PhoneArgs(sipA, rtpA, toneA, heardA), dir_.path() / "homeA");
    auto argsB = PhoneArgs(sipB, rtpB, toneB, heardB);
    argsB.push_back("--auto-answer");
    ConsoleProcess b(argsB, dir_.path() / "homeB");

    ASSERT_NO_FATAL_FAILURE(StartAndRegister(a, b));

    ASSERT_TRUE(a.Command("call 4990002"));
    ASSERT_TRUE(b.WaitLine("CALLER")) << b.Output() << orvane::test::readFile(log_);
    ASSERT_TRUE(a.WaitLine("WM_SIP_EVENT 200")) << a.Output() << orvane::test::readFile(log_);
    ASSERT_TRUE(b.WaitLine("WM_SIP_EVENT 200")) << b.Output();
    std::this_thread::sleep_for(2500ms);
    // Keys pressed at one phone are reported by the other as they arrive.
    EXPECT_TRUE(a.Command("dtmf 5"));
    EXPECT_TRUE(b.WaitLine("DTMF 5", 3s)) << b.Output();
    EXPECT_TRUE(b.Command("dtmf #"));
    EXPECT_TRUE(a.WaitLine("DTMF #", 3s)) << a.Output();
    EXPECT_TRUE(a.Command("hangup"));
    EXPECT_TRUE(a.WaitLine("WM_SIP_EVENT 1000")) << a.Output();
    EXPECT_TRUE(b.WaitLine("WM_SIP_EVENT 2005"))
        << a.Output() << b.Output() << orvane::test::readFile(log_);
    EXPECT_TRUE(a.WaitLine("WM_SIP_EVENT 2001")) << a.Output();  // the BYE was answered

    // The caller's ACK and BYE followed the Record-Route set to the callee, never back to the
    // caller.
    EXPECT_TRUE(ReachedOnly("ACK", sipB, sipA)) << orvane::test::readFile(log_);
    EXPECT_TRUE(ReachedOnly("BYE", sipB, sipA)) << orvane::test::readFile(log_);

    // "Contact: *" with "Expires: 0" removes every binding.
    EXPECT_TRUE(a.Command("unregister"));
    EXPECT_TRUE(b.Command("unregister"));
    EXPECT_TRUE(WaitBindings([](const std::string& dump) {
        return dump.find("4990001") == std::string::npos &&
               dump.find("4990002") == std::string::npos;
    })) << Bindings()
        << orvane::test::readFile(log_);
    EXPECT_EQ(a.Finish(), 0);
    EXPECT_EQ(b.Finish(), 0);

    // Each side heard the other's tone.
    const auto heardByA = ReadWavSamples(heardA);
    const auto heardByB = ReadWavSamples(heardB);
    ASSERT_GT(heardByA.size(), 8000u);
    ASSERT_GT(heardByB.size(), 8000u);
    EXPECT_GT(orvane::test::toneAmplitude(heardByA, 1000, 8000),
              5 * orvane::test::toneAmplitude(heardByA, 440, 8000));
    EXPECT_GT(orvane::test::toneAmplitude(heardByB, 440, 8000),
              5 * orvane::test::toneAmplitude(heardByB, 1000, 8000));
}

// The callee's BYE takes the INVITE's Record-Route set and ends at the caller.
TEST_F(KamailioCallTest, CalleeHangsUpThroughTheProxyAndTheCallerSeesTheCallEnd) {
    const fs::path tone = dir_.path() / "tone.wav";
    WriteToneWav(tone, 700);
    fs::create_directories(dir_.path() / "homeA");
    fs::create_directories(dir_.path() / "homeB");
    const int sipA = FreePort();
    ConsoleProcess a(PhoneArgs(sipA, orvane::test::freeRtpPort(), tone, dir_.path() / "ha.wav"),
                     dir_.path() / "homeA");
    const int sipB = FreePort();
    auto argsB = PhoneArgs(sipB, orvane::test::freeRtpPort(), tone, dir_.path() / "hb.wav");
    argsB.push_back("--auto-answer");
    ConsoleProcess b(argsB, dir_.path() / "homeB");
    ASSERT_NO_FATAL_FAILURE(StartAndRegister(a, b));
    ASSERT_TRUE(a.Command("call 4990002"));
    ASSERT_TRUE(a.WaitLine("WM_SIP_EVENT 200")) << a.Output() << orvane::test::readFile(log_);
    ASSERT_TRUE(b.WaitLine("WM_SIP_EVENT 200")) << b.Output();
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(b.Command("hangup"));
    EXPECT_TRUE(b.WaitLine("WM_SIP_EVENT 1000")) << b.Output();
    EXPECT_TRUE(a.WaitLine("WM_SIP_EVENT 2005"))
        << a.Output() << b.Output() << orvane::test::readFile(log_);
    EXPECT_TRUE(b.WaitLine("WM_SIP_EVENT 2001")) << b.Output();  // the BYE was answered
    EXPECT_TRUE(ReachedOnly("BYE", sipA, sipB)) << orvane::test::readFile(log_);
    EXPECT_EQ(a.Finish(), 0);
    EXPECT_EQ(b.Finish(), 0);
}

// A registrar that grants 10 s: the phone refreshes at 9 s with a higher CSeq on its Call-ID each
// time, and the binding never lapses.
class KamailioShortExpiryTest : public KamailioCallTest {
  protected:
    KamailioShortExpiryTest() { maxExpires_ = 10; }
};

TEST_F(KamailioShortExpiryTest, RefreshesKeepTheBindingOverSeveralExpiryPeriods) {
    const fs::path tone = dir_.path() / "tone.wav";
    WriteToneWav(tone, 700);
    fs::create_directories(dir_.path() / "home");
    ConsoleProcess phone(
        PhoneArgs(FreePort(), orvane::test::freeRtpPort(), tone, dir_.path() / "heard.wav"),
        dir_.path() / "home");
    ASSERT_TRUE(phone.Command("start 1001 secret")) << phone.Output();
    ASSERT_TRUE(phone.Command("register 4990001"));
    const auto bound = [](const std::string& dump) {
        return dump.find("4990001") != std::string::npos;
    };
    ASSERT_TRUE(WaitBindings(bound)) << Bindings() << orvane::test::readFile(log_);
    // Three and a half granted periods; Kamailio drops an expired binding within a second.
    for (int second = 0; second < 35; ++second) {
        std::this_thread::sleep_for(1s);
        ASSERT_TRUE(bound(Bindings())) << "lapsed after " << second << " s\n"
                                       << orvane::test::readFile(log_);
    }
    const std::string log = orvane::test::readFile(log_);
    EXPECT_NE(log.find("REQUEST REGISTER sip:127.0.0.1 cseq 8 "), std::string::npos) << log;
    EXPECT_EQ(phone.Finish(), 0);
}

// The console's echo line (--echo) answers and says back what it hears: the caller hears its
// own tone, one second late.
TEST_F(KamailioCallTest, EchoLineSendsTheCallersToneBack) {
    const fs::path tone = dir_.path() / "tone.wav";
    const fs::path heard = dir_.path() / "heard.wav";
    WriteToneWav(tone, 700);
    fs::create_directories(dir_.path() / "homeA");
    fs::create_directories(dir_.path() / "homeB");
    ConsoleProcess caller(PhoneArgs(FreePort(), orvane::test::freeRtpPort(), tone, heard),
                          dir_.path() / "homeA");
    auto echoArgs = PhoneArgs(FreePort(), orvane::test::freeRtpPort(), tone, heard);
    echoArgs.resize(echoArgs.size() - 2);  // --echo brings its own audio
    echoArgs.push_back("--echo");
    ConsoleProcess echo(echoArgs, dir_.path() / "homeB");
    ASSERT_TRUE(caller.Command("start 1001 secret")) << caller.Output();
    ASSERT_TRUE(echo.Command("start 1002 hidden")) << echo.Output();
    ASSERT_TRUE(echo.Command("register 4990002"));
    ASSERT_TRUE(WaitBindings(
        [](const std::string& dump) { return dump.find("4990002") != std::string::npos; }));
    ASSERT_TRUE(caller.Command("call 4990002"));
    ASSERT_TRUE(caller.WaitLine("WM_SIP_EVENT 200")) << caller.Output() << echo.Output();
    std::this_thread::sleep_for(3500ms);
    EXPECT_TRUE(caller.Command("hangup"));
    EXPECT_TRUE(echo.WaitLine("WM_SIP_EVENT 2005")) << echo.Output();
    EXPECT_EQ(caller.Finish(), 0);
    EXPECT_EQ(echo.Finish(), 0);
    const auto samples = ReadWavSamples(heard);
    ASSERT_GT(samples.size(), 8000u);
    EXPECT_GT(orvane::test::toneAmplitude(samples, 700, 8000), 500) << samples.size();
}

}  // namespace
