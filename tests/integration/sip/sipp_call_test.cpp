// Outgoing and incoming calls of the engine against SIPp standing in for the proxy and the far
// end, with the real voice engine on the null audio backend.

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <regex>

#include "support/loopback_udp.h"
#include "tests/integration/sip/phone_harness.h"

namespace orvane::sip {
namespace {

using namespace test_support;
using namespace std::chrono_literals;

class SippCallTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!orvane::test::ProgramInPath("sipp")) {
            GTEST_SKIP() << "sipp is not installed";
        }
    }

    // A far-end RTP socket whose port goes into SIPp's SDP.
    orvane::test::LoopbackUdpSocket farRtp_{20ms};

    std::vector<std::pair<std::string, std::string>> Keys() const {
        return {{"rtpport", std::to_string(farRtp_.port())}, {"user", kUser}, {"pin", kPin}};
    }

    // True when RTP packets reach the far end within the bound.
    bool RtpArrives(std::chrono::milliseconds bound = 3s) {
        const auto packet = farRtp_.Receive(bound);
        return packet && packet->size() > 12;
    }
};

TEST_F(SippCallTest, AnsweredCallCarriesMediaAndEndsWithBye) {
    SippPeer sipp;
    ASSERT_TRUE(sipp.Start("uas_answer_hangup_here.xml", Keys()));
    Phone phone(sipp.port());
    ASSERT_EQ(phone.started(), 0);
    ASSERT_EQ(phone.client().Call(kNumber, 2, false), 0);
    ASSERT_TRUE(phone.WaitEvent(kEventConnected)) << sipp.output();
    EXPECT_TRUE(RtpArrives());
    EXPECT_TRUE(phone.client().SendDtmf("5"));
    phone.client().HangUp();
    EXPECT_EQ(sipp.Wait(), 0) << sipp.output();
    ASSERT_TRUE(phone.WaitEvent(kEventCallOver));
    // The whole event sequence must match exactly, including its order.
    EXPECT_EQ(phone.Events(), (std::vector<long>{2, 2, 180, 200, 1000, 2001}));
    EXPECT_TRUE(phone.WaitIdle());
}

// A far end that answers at once, with no 100 Trying before its 200 OK, has a call: the phone
// connects it, runs media and ends it with a BYE the far end answers.
TEST_F(SippCallTest, OkWithoutTryingConnectsTheCall) {
    SippPeer sipp;
    ASSERT_TRUE(sipp.Start("uas_answers_at_once.xml", Keys()));
    Phone phone(sipp.port());
    ASSERT_EQ(phone.client().Call(kNumber, 2, false), 0);
    ASSERT_TRUE(phone.WaitEvent(kEventConnected)) << sipp.output();
    EXPECT_TRUE(RtpArrives());
    phone.client().HangUp();
    EXPECT_EQ(sipp.Wait(), 0) << sipp.output();
    ASSERT_TRUE(phone.WaitEvent(kEventCallOver));
    // Compared with the answered call above, 180 is missing because the far end never rings.
    EXPECT_EQ(phone.Events(), (std::vector<long>{2, 2, 200, 1000, 2001}));
    EXPECT_FALSE(phone.Posted(WM_SIP_CALL_TIMEOUT, 0));
    EXPECT_TRUE(phone.WaitIdle());
}

TEST_F(SippCallTest, EarlyMediaStartsOnSessionProgress) {
    SippPeer sipp;
    ASSERT_TRUE(sipp.Start("uas_early_media.xml", Keys()));
    Phone phone(sipp.port());
    ASSERT_EQ(phone.client().Call(kNumber, 2, false), 0);
    // Media is checked while only progress has been reported and before the call connects.
    ASSERT_TRUE(phone.WaitEvent(kEventProgress)) << sipp.output();
    EXPECT_FALSE(phone.Posted(WM_SIP_EVENT, kEventConnected));
    EXPECT_TRUE(RtpArrives());
    ASSERT_TRUE(phone.WaitEvent(kEventConnected));
    phone.client().HangUp();
    EXPECT_EQ(sipp.Wait(), 0) << sipp.output();
    EXPECT_TRUE(phone.WaitIdle());
}

TEST_F(SippCallTest, FailureStatusEndsTheCallAndIsReported) {
    for (const auto& [status, code] : std::vector<std::pair<std::string, long>>{
             {"486 Busy Here", 486}, {"503 Service Unavailable", 503}}) {
        SCOPED_TRACE(status);
        SippPeer sipp;
        // SIPp checks status lines before applying keywords, so the status is written into the
        // scenario copy, and the event the phone posts must equal the numeric status.
        ASSERT_TRUE(sipp.Start("uas_failure.xml", Keys(), {}, {{"__STATUS__", status}}));
        Phone phone(sipp.port());
        ASSERT_EQ(phone.client().Call(kNumber, 2, false), 0);
        EXPECT_TRUE(phone.WaitEvent(code)) << sipp.output();
        EXPECT_EQ(sipp.Wait(), 0) << sipp.output();  // the failure was acknowledged
        EXPECT_TRUE(phone.WaitIdle(2s));
    }
}

// MD5 by the coreutils program, independent of the code under test.
std::string ShellMd5(const std::string& text) {
    orvane::test::TempDir dir;
    orvane::test::writeFile(dir.path() / "in", text);
    const std::string out = (dir.path() / "out").string();
    orvane::test::RunCommand(
        {"sh", "-c", "md5sum < '" + (dir.path() / "in").string() + "' > '" + out + "'"});
    return ReadFile(out).substr(0, 32);
}

TEST_F(SippCallTest, ProxyChallengesAreAnsweredWithTheRightDigestTwice) {
    SippPeer sipp;
    ASSERT_TRUE(sipp.Start("uas_proxy_auth.xml", Keys()));
    Phone phone(sipp.port());
    ASSERT_EQ(phone.client().Call(kNumber, 2, false), 0);
    ASSERT_TRUE(phone.WaitEvent(kEventConnected)) << sipp.output();
    EXPECT_FALSE(phone.Posted(WM_SIP_EVENT, 403));
    phone.client().HangUp();
    EXPECT_EQ(sipp.Wait(), 0) << sipp.output();

    // Each logged Proxy-Authorization checked against MD5 computed by another program.
    const std::string log = ReadFile(sipp.logFile());
    // Captures username, realm, nonce, uri and response from each AUTH line in SIPp's log.
    const std::regex header(
        "AUTH\\s*Digest username=\"([^\"]*)\", realm=\"([^\"]*)\", nonce=\"([^\"]*)\", "
        "uri=\"([^\"]*)\", response=\"([^\"]*)\"");
    int checked = 0;
    for (std::sregex_iterator it(log.begin(), log.end(), header), end; it != end; ++it) {
        const auto& m = *it;
        EXPECT_EQ(m[1], kUser);
        EXPECT_EQ(m[4].str(),
                  "sip:" + kNumber + "@127.0.0.1:" + std::to_string(sipp.port()) + ";user=phone");
        // The digest without qop: HA1 = MD5(user:realm:pin), HA2 = MD5(INVITE:uri), and response =
        // MD5(HA1:nonce:HA2), each computed here by md5sum.
        const std::string ha1 = ShellMd5(kUser + ":" + m[2].str() + ":" + kPin);
        const std::string ha2 = ShellMd5("INVITE:" + m[4].str());
        EXPECT_EQ(m[5].str(), ShellMd5(ha1 + ":" + m[3].str() + ":" + ha2));
        ++checked;
    }
    // Exactly two challenged INVITEs must appear in the log, each with a correct response.
    EXPECT_EQ(checked, 2) << log;
}

TEST_F(SippCallTest, CallerCancelsWhileRinging) {
    SippPeer sipp;
    ASSERT_TRUE(sipp.Start("uas_caller_cancels.xml", Keys()));
    Phone phone(sipp.port());
    ASSERT_EQ(phone.client().Call(kNumber, 2, false), 0);
    ASSERT_TRUE(phone.WaitEvent(kEventRinging)) << sipp.output();
    // Hanging up while ringing must send a CANCEL and then report the far end's 487.
    phone.client().HangUp();
    EXPECT_TRUE(phone.WaitEvent(kEventCancelSent));
    EXPECT_TRUE(phone.WaitEvent(487));
    EXPECT_EQ(sipp.Wait(), 0) << sipp.output();
    EXPECT_TRUE(phone.WaitIdle(2s));
}

TEST_F(SippCallTest, FarEndHangsUp) {
    SippPeer sipp;
    ASSERT_TRUE(sipp.Start("uas_far_end_hangs_up.xml", Keys()));
    Phone phone(sipp.port());
    ASSERT_EQ(phone.client().Call(kNumber, 2, false), 0);
    ASSERT_TRUE(phone.WaitEvent(kEventFarEndEnded)) << sipp.output();
    EXPECT_EQ(sipp.Wait(), 0) << sipp.output();
    const auto events = phone.Events();
    ASSERT_GE(events.size(), 2u);
    // Only the last two events are fixed here; what comes before depends on the scenario.
    EXPECT_EQ(std::vector<long>(events.end() - 2, events.end()), (std::vector<long>{1000, 2005}));
    EXPECT_TRUE(phone.WaitIdle(1s));
}

TEST_F(SippCallTest, IncomingCallAnsweredPutOnHoldAndEndedByCaller) {
    SippPeer sipp;
    Phone phone(sipp.port());  // the phone sends everything to its proxy: SIPp is that proxy
    ASSERT_TRUE(sipp.Start("uac_answered_hold_bye.xml", Keys(),
                           "127.0.0.1:" + std::to_string(phone.localPort())));
    ASSERT_TRUE(phone.WaitEvent(kEventIncomingCall)) << sipp.output();
    const CallerInfo caller = phone.client().GetCallerInfo();
    EXPECT_EQ(caller.displayName, "Alice Caller");
    EXPECT_EQ(caller.callerNumber, "5551234");
    EXPECT_EQ(caller.calledNumber, kNumber);
    phone.client().Answer();
    ASSERT_TRUE(phone.WaitEvent(kEventConnected));
    EXPECT_TRUE(RtpArrives());
    // After the re-INVITE to 0.0.0.0 the media stops: no more RTP reaches the far end.
    std::this_thread::sleep_for(1300ms);
    while (farRtp_.Receive(50ms)) {
    }
    EXPECT_FALSE(RtpArrives(500ms));
    EXPECT_EQ(sipp.Wait(), 0) << sipp.output();
    EXPECT_TRUE(phone.WaitEvent(kEventFarEndEnded));
    EXPECT_TRUE(phone.WaitIdle(1s));
}

TEST_F(SippCallTest, IncomingCallRejectedWithBusyHere) {
    SippPeer sipp;
    Phone phone(sipp.port());
    ASSERT_TRUE(
        sipp.Start("uac_rejected.xml", Keys(), "127.0.0.1:" + std::to_string(phone.localPort())));
    ASSERT_TRUE(phone.WaitEvent(kEventIncomingCall)) << sipp.output();
    // Rejecting must end the call on both sides and leave no caller Call-ID behind.
    phone.client().Reject();
    EXPECT_TRUE(phone.WaitEvent(kEventCallOver));
    EXPECT_EQ(sipp.Wait(), 0) << sipp.output();
    EXPECT_TRUE(phone.WaitIdle(1s));
    EXPECT_TRUE(phone.client().GetCallerInfo().callId.empty());
}

}  // namespace
}  // namespace orvane::sip
