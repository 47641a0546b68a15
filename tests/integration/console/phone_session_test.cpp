// orvane-console's interactive mode placing and taking calls with SIPp as the proxy.

#include <gtest/gtest.h>

#include "support/loopback_udp.h"
#include "support/run_process.h"
#include "tests/integration/sip/phone_harness.h"

namespace {

using namespace orvane::sip::test_support;
using namespace std::chrono_literals;

// Each test drives the console with a stdin script against a SIPp scenario, and farRtp_ is the
// loopback socket given to SIPp as rtpport. The whole suite is skipped when sipp is not in the
// path.
class ConsolePhone : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!orvane::test::ProgramInPath("sipp")) {
            GTEST_SKIP() << "sipp is not installed";
        }
    }

    // Runs the console with the script on stdin; returns its output.
    orvane::test::ProcessResult Run(int proxyPort, int localPort, const std::string& script,
                                    std::vector<std::string> extra = {}) {
        const auto& d = home_.path();
        orvane::test::writeFile(d / "script", script);
        // The RTP range is tied to the local SIP port: local port 5062 gives 5062 % 4000 = 1062,
        // so the range is 32124-32324.
        std::string command = orvane::test::shellQuote(ORVANE_CONSOLE) +
                              " --proxy 127.0.0.1:" + std::to_string(proxyPort) + " --local-port " +
                              std::to_string(localPort) + " --stun off --audio null" +
                              " --rtp-ports " + std::to_string(30000 + 2 * (localPort % 4000)) +
                              "-" + std::to_string(30200 + 2 * (localPort % 4000));
        // Extra arguments are appended unquoted, so one entry such as "--codec opus" is split into
        // option and value by the shell.
        for (const auto& arg : extra) {
            command += " " + arg;
        }
        command += " < " + orvane::test::shellQuote((d / "script").string());
        return orvane::test::runProcess({"sh", "-c", command},
                                        orvane::test::isolatedUserEnvironment(d.string()));
    }

    orvane::test::TempDir home_;
    orvane::test::LoopbackUdpSocket farRtp_{20ms};
};

TEST_F(ConsolePhone, CallsAnswersAndHangsUpWithEventLines) {
    SippPeer sipp;
    ASSERT_TRUE(
        sipp.Start("uas_answer_hangup_here.xml", {{"rtpport", std::to_string(farRtp_.port())}}));
    // The script waits for four event lines before it sends DTMF and a volume change, then waits
    // for one more after hangup. The output must hold the 180, 200 and 1000 events and no ERR
    // line.
    const auto result = Run(sipp.port(), FreeUdpPort(),
                            "start 1001 secret\n"
                            "call 4990001\n"
                            "wait WM_SIP_EVENT\nwait WM_SIP_EVENT\nwait WM_SIP_EVENT\n"
                            "wait WM_SIP_EVENT\n"
                            "dtmf 7\nvolume speaker 40\n"
                            "hangup\n"
                            "wait WM_SIP_EVENT\n"
                            "quit\n");
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(sipp.Wait(), 0) << sipp.output();
    EXPECT_NE(result.out.find("WM_SIP_EVENT 180 0\n"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("WM_SIP_EVENT 200 0\n"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("WM_SIP_EVENT 1000 0\n"), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find("ERR"), std::string::npos) << result.out;
}

TEST_F(ConsolePhone, AutoAnswerTakesAnIncomingCallAndPrintsTheCaller) {
    SippPeer sipp;
    const int localPort = FreeUdpPort();
    // Here SIPp is the caller and sends to the console's local port, so that port is chosen first
    // and given to both sides.
    ASSERT_TRUE(sipp.Start("uac_rejected.xml", {{"rtpport", std::to_string(farRtp_.port())}},
                           "127.0.0.1:" + std::to_string(localPort)));
    // The scenario wants 486: without --auto-answer the console rejects on command.
    const auto result = Run(sipp.port(), localPort,
                            "start 1001 secret\n"
                            "wait CALLER\n"
                            "reject\n"
                            "wait WM_SIP_EVENT\n"
                            "quit\n");
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // The CALLER line must come straight after event 3000 and carries three tab-separated fields.
    EXPECT_NE(result.out.find("WM_SIP_EVENT 3000 0\nCALLER Alice Caller\t5551234\t4990001\n"),
              std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("WM_SIP_EVENT 2001 0\n"), std::string::npos) << result.out;
    EXPECT_EQ(sipp.Wait(), 0) << sipp.output();

    SippPeer answering;
    // A second scenario on a new port: with --auto-answer the console takes the call without a
    // command, the script only waits for events, and the output must show 200 and then 2005.
    const int secondPort = FreeUdpPort();
    ASSERT_TRUE(answering.Start("uac_answered_hold_bye.xml",
                                {{"rtpport", std::to_string(farRtp_.port())}},
                                "127.0.0.1:" + std::to_string(secondPort)));
    const auto answered = Run(answering.port(), secondPort,
                              "start 1001 secret\n"
                              "wait CALLER\n"
                              "wait WM_SIP_EVENT\nwait WM_SIP_EVENT\nwait WM_SIP_EVENT\n"
                              "quit\n",
                              {"--auto-answer"});
    EXPECT_EQ(answered.exitCode, 0) << answered.err;
    EXPECT_NE(answered.out.find("WM_SIP_EVENT 200 0\n"), std::string::npos) << answered.out;
    EXPECT_NE(answered.out.find("WM_SIP_EVENT 2005 0\n"), std::string::npos) << answered.out;
    EXPECT_EQ(answering.Wait(), 0) << answering.output();
}

TEST_F(ConsolePhone, BadOptionsExitWithTwo) {
    // Each entry is a bad codec, a port range with no upper end, a proxy with no host, or an
    // unknown option, and each must make the console exit with 2.
    for (const auto& option : {"--codec opus", "--rtp-ports 5000", "--proxy :5060", "--bogus"}) {
        const auto result = Run(5060, 5060, "quit\n", {option});
        EXPECT_EQ(result.exitCode, 2) << option;
    }
}

}  // namespace
