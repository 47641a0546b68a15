// Every request the composers make is sent to a real SIP server (Kamailio with its sanity
// checks) on loopback, which must not reject it as malformed.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>

#include "sip/request_composer.h"
#include "sip/sip_message_builder.h"
#include "support/child_process.h"
#include "support/loopback_udp.h"
#include "support/temp_dir.h"

namespace orvane::sip {
namespace {

// Loaded as the config's mpath; the three modules below must be present in this directory.
constexpr char kKamailioModules[] = "/usr/lib/x86_64-linux-gnu/kamailio/modules/";

// Requests that pass the sanity checks get "299 Accepted"; an ACK, which gets no response, is
// forwarded back to its sender instead. Malformed requests get 400 from the sanity module.
std::string KamailioConfig(int port) {
    // Kamailio listens only on the chosen loopback UDP port with one child process and logs to
    // stderr, which SpawnProcess sends to the log file.
    return "#!KAMAILIO\n"
           "debug=1\nlog_stderror=yes\nfork=yes\nchildren=1\nauto_aliases=no\n"
           "listen=udp:127.0.0.1:" +
           std::to_string(port) + "\nmpath=\"" + kKamailioModules +
           "\"\n"
           "loadmodule \"sl.so\"\nloadmodule \"pv.so\"\nloadmodule \"sanity.so\"\n"
           "modparam(\"sanity\", \"default_checks\", 32767)\n"
           "request_route {\n"
           "    if (!sanity_check()) { exit; }\n"
           "    if (method == \"ACK\") { $du = \"sip:\" + $si + \":\" + $sp; forward(); exit; }\n"
           "    sl_send_reply(\"299\", \"Accepted\");\n"
           "}\n";
}

// The probe socket closes when the function returns, which frees the port for Kamailio to bind.
int FreeUdpPort() {
    test::LoopbackUdpSocket probe;
    return probe.port();
}

std::string FirstLine(const std::string& text) {
    // When there is no CRLF, find gives npos and the whole text is returned.
    return text.substr(0, text.find("\r\n"));
}

class KamailioAcceptanceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!test::ProgramInPath("kamailio")) {
            GTEST_SKIP() << "kamailio is not installed";
        }
        kamailio_port_ = FreeUdpPort();
        const auto config = dir_.path() / "kamailio.cfg";
        test::writeFile(config, KamailioConfig(kamailio_port_));
        log_ = (dir_.path() / "kamailio.log").string();
        // Runtime and working directories point into the temporary directory, and output goes to
        // log_, which is printed if startup fails.
        pid_ = test::SpawnProcess({"kamailio", "-f", config.string(), "-DD", "-E", "-Y",
                                   dir_.path().string(), "-w", dir_.path().string()},
                                  log_);
        ASSERT_GT(pid_, 0);
        // A fixed sleep is not used; the server counts as up once it answers a probe.
        ASSERT_TRUE(WaitUntilAnswering()) << test::readFile(log_);

        ComposerConfig config_values;
        config_values.proxy_host = "127.0.0.1";
        config_values.proxy_port = kamailio_port_;
        config_values.local_sip_port = phone_.port();
        // Built only after the Kamailio port is known; local_sip_port is phone_'s port, so the Via
        // headers lead answers and the forwarded ACK back to phone_.
        composer_.emplace(config_values);
        builder_.emplace(config_values);
    }

    void TearDown() override { test::StopProcess(pid_); }

    bool WaitUntilAnswering() {
        const std::string options =
            "OPTIONS sip:127.0.0.1 SIP/2.0\r\nVia: SIP/2.0/UDP 127.0.0.1:" +
            std::to_string(phone_.port()) +
            ";branch=z9hG4bKprobe\r\nFrom: <sip:probe@127.0.0.1>;tag=1\r\n"
            "To: <sip:probe@127.0.0.1>\r\nCall-ID: probe@127.0.0.1\r\nCSeq: 1 OPTIONS\r\n"
            "Max-Forwards: 70\r\nContent-Length: 0\r\n\r\n";
        // Up to 25 probes with a 200 ms wait each, about 5 seconds in total; any reply counts,
        // whatever its status.
        for (int attempt = 0; attempt < 25; ++attempt) {
            phone_.SendTo(kamailio_port_, options);
            if (phone_.Receive(std::chrono::milliseconds(200))) {
                return true;
            }
        }
        return false;
    }

    // The status line of the answer to a request.
    std::string Answer(const std::string& request) {
        phone_.SendTo(kamailio_port_, request);
        const auto answer = phone_.Receive(std::chrono::seconds(2));
        // A timeout gives "no answer", so the failed expectation shows it next to the request
        // text.
        return answer ? FirstLine(*answer) : "no answer";
    }

    test::TempDir dir_;
    test::LoopbackUdpSocket phone_;
    int kamailio_port_ = 0;
    pid_t pid_ = -1;
    std::string log_;
    std::optional<CRequestComposer> composer_;
    std::optional<CSIPMessageBuilder> builder_;
};

// The challenge values keep their quotes, as they would appear in a header.
const DigestCredentials kCredentials{"57183046", "8293"};
const DigestChallenge kChallenge{"\"127.0.0.1\"", "\"5f3a9c1e\""};

TEST_F(KamailioAcceptanceTest, AcceptsEveryRegisterVariant) {
    // Four REGISTER variants: expires 300 and 0, each without and with credentials, the second
    // using CSeq 2.
    for (const int expires : {300, 0}) {
        for (const bool with_credentials : {false, true}) {
            RegisterRequest request;
            request.number = "15551230000";
            request.call_id = "0123456789abcdef0123456789abcdef";
            request.expires = expires;
            request.cseq = with_credentials ? 2 : 1;
            if (with_credentials) {
                request.credentials = &kCredentials;
                request.challenge = &kChallenge;
            }
            std::string text;
            ASSERT_EQ(composer_->ComposeRegister(request, &text), ComposeResult::kOk);
            EXPECT_EQ(Answer(text), "SIP/2.0 299 Accepted") << text;
        }
    }
}

TEST_F(KamailioAcceptanceTest, AcceptsInvitesCancelAckAndBye) {
    InviteRequest call;
    call.dialled_number = "4930123456";
    call.call_id = "fedcba9876543210fedcba9876543210";
    call.account_user_id = "57183046";
    call.sdp = {1, 16000, "192.168.1.100", false};
    std::string anonymous;
    ASSERT_EQ(composer_->ComposeInvite(call, &anonymous), ComposeResult::kOk);
    EXPECT_EQ(Answer(anonymous), "SIP/2.0 299 Accepted") << anonymous;

    // The second INVITE adds the registered number and credentials to the same call.
    call.registered_number = "15551230000";
    call.invite_count = 1;
    call.credentials = &kCredentials;
    call.challenge = &kChallenge;
    std::string with_credentials;
    ASSERT_EQ(composer_->ComposeInvite(call, &with_credentials), ComposeResult::kOk);
    EXPECT_EQ(Answer(with_credentials), "SIP/2.0 299 Accepted") << with_credentials;

    std::string cancel;
    // The CANCEL is derived from the text of the anonymous INVITE.
    ASSERT_EQ(builder_->ComposeCancel(anonymous, call.dialled_number, &cancel), ComposeResult::kOk);
    EXPECT_EQ(Answer(cancel), "SIP/2.0 299 Accepted") << cancel;

    // The proxy's answers are stood in for by responses made from our own INVITE.
    std::string answered;
    ASSERT_EQ(builder_->ComposeInviteOk(anonymous, {1, 16000, "192.168.1.100", true}, &answered),
              ComposeResult::kOk);
    std::string bye;
    // The BYE is built from the synthesized 200 OK rather than from the INVITE.
    ASSERT_EQ(builder_->ComposeBye(answered, call.dialled_number, false, &bye), ComposeResult::kOk);
    EXPECT_EQ(Answer(bye), "SIP/2.0 299 Accepted") << bye;

    std::string busy;
    ASSERT_EQ(
        builder_->ComposeResponse(anonymous, "SIP/2.0 486 Busy Here", ResponseKind::kPlain, &busy),
        ComposeResult::kOk);
    // The config answers no ACK but forwards it back to its sender, so receiving it on phone_ with
    // the same request line shows that it passed the sanity checks.
    std::string ack;
    ASSERT_EQ(builder_->ComposeAck(busy, call.dialled_number, &ack), ComposeResult::kOk);
    phone_.SendTo(kamailio_port_, ack);
    const auto forwarded = phone_.Receive(std::chrono::seconds(2));
    ASSERT_TRUE(forwarded) << "the ACK did not pass the sanity checks:\n" << ack;
    EXPECT_EQ(FirstLine(*forwarded), FirstLine(ack));
}

TEST_F(KamailioAcceptanceTest, RejectsAMalformedRequestSoAcceptanceMeansSomething) {
    RegisterRequest request;
    request.number = "15551230000";
    request.call_id = "0123456789abcdef0123456789abcdef";
    std::string text;
    ASSERT_EQ(composer_->ComposeRegister(request, &text), ComposeResult::kOk);
    // Replacing the eight characters "CSeq: 1 " with a non-numeric sequence must draw a 400; only
    // the first 11 characters are compared, so the reason phrase does not matter.
    text.replace(text.find("CSeq: 1 "), 8, "CSeq: x ");
    EXPECT_EQ(Answer(text).substr(0, 11), "SIP/2.0 400");
}

}  // namespace
}  // namespace orvane::sip
