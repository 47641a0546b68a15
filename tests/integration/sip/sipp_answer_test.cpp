// SIPp places a call to us; the 200 OK with our SDP answer and the plain 200 OK to its BYE must
// carry the call through SIPp's own checks.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "sip/sip_message_builder.h"
#include "support/child_process.h"
#include "support/loopback_udp.h"
#include "support/temp_dir.h"

namespace orvane::sip {
namespace {

// The test acts as the phone through a raw loopback socket and builds every reply with
// CSIPMessageBuilder, while SIPp's built-in uac scenario places a single call.
TEST(SippAnswerTest, CallFromSippIsAnsweredAndEndedWithComposedResponses) {
    if (!test::ProgramInPath("sipp")) {
        GTEST_SKIP() << "sipp is not installed";
    }
    test::LoopbackUdpSocket phone;
    ComposerConfig config;
    config.proxy_host = "127.0.0.1";
    config.local_sip_port = phone.port();
    const CSIPMessageBuilder builder(config);

    test::TempDir dir;
    const std::string log = (dir.path() / "sipp.log").string();
    // -p 0 lets SIPp choose its own port, -d 100 holds the call for 100 ms before the BYE, and
    // -timeout_error makes a stalled call fail the exit code.
    const pid_t sipp = test::SpawnProcess(
        {"sipp", "-sn", "uac", "127.0.0.1:" + std::to_string(phone.port()), "-i", "127.0.0.1", "-p",
         "0", "-m", "1", "-d", "100", "-timeout", "10s", "-timeout_error", "-nostdin", "-trace_err",
         "-error_file", (dir.path() / "errors.log").string()},
        log);
    ASSERT_GT(sipp, 0);

    std::atomic<bool> stop{false};
    int answered = 0;
    int byes = 0;
    std::string failure;
    // Each reply goes back to the address its request came from. Requests other than INVITE and
    // BYE, such as the ACK, get no reply because reply stays empty.
    std::thread phone_side([&] {
        char buffer[4096];
        while (!stop) {
            sockaddr_in from{};
            socklen_t size = sizeof from;
            const ssize_t got = ::recvfrom(phone.fd(), buffer, sizeof buffer, 0,
                                           reinterpret_cast<sockaddr*>(&from), &size);
            if (got <= 0) {
                continue;
            }
            const std::string request(buffer, static_cast<std::size_t>(got));
            std::string reply;
            ComposeResult result = ComposeResult::kOk;
            if (request.starts_with("INVITE ")) {
                result = builder.ComposeInviteOk(request, {2, 16000, "127.0.0.1", true}, &reply);
                ++answered;
            } else if (request.starts_with("BYE ")) {
                result = builder.ComposeResponse(request, "SIP/2.0 200 OK", ResponseKind::kPlain,
                                                 &reply);
                ++byes;
            }
            // Only the last compose failure is kept; any failure at all fails the test.
            if (result != ComposeResult::kOk) {
                failure = ComposeResultText(result);
            }
            if (!reply.empty()) {
                ::sendto(phone.fd(), reply.data(), reply.size(), 0,
                         reinterpret_cast<sockaddr*>(&from), size);
            }
        }
    });
    // The counters and failure are read only after join, so the thread has stopped writing them.
    // SIPp is given up to 20 s.
    const int exit_code = test::WaitProcess(sipp, std::chrono::seconds(20));
    stop = true;
    phone_side.join();

    EXPECT_TRUE(failure.empty()) << failure;
    EXPECT_GE(answered, 1);
    EXPECT_GE(byes, 1);
    EXPECT_EQ(exit_code, 0) << test::readFile(log) << test::readFile(dir.path() / "errors.log");
}

}  // namespace
}  // namespace orvane::sip
