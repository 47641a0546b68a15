// The engine against a plain loopback socket standing in for the proxy, where the test must see
// every datagram and its time: retransmission spacing, requests that get no answer, busy.

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "support/loopback_udp.h"
#include "tests/integration/sip/phone_harness.h"

namespace orvane::sip {
namespace {

using namespace test_support;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Builds an INVITE to the phone's number and local port. The Via branch, the From tag and the
// Call-ID are all derived from callId, so each call is a separate transaction and dialog, and
// sdpAddress becomes the SDP connection address.
std::string IncomingInvite(int phonePort, const std::string& callId,
                           const std::string& sdpAddress) {
    // Offers payload types 0, 8 and 101 on port 40000; the codec test edits exactly the text
    // "RTP/AVP 0 8 101", so this wording must stay as it is.
    const std::string sdp = "v=0\r\no=far 1 1 IN IP4 127.0.0.1\r\ns=-\r\nc=IN IP4 " + sdpAddress +
                            "\r\nt=0 0\r\nm=audio 40000 RTP/AVP 0 8 101\r\n"
                            "a=rtpmap:0 PCMU/8000\r\n";
    // Content-Length is taken from the SDP's actual size, so edits that keep that size still frame
    // correctly.
    return "INVITE sip:" + kNumber + "@127.0.0.1:" + std::to_string(phonePort) +
           " SIP/2.0\r\n"
           "Via: SIP/2.0/UDP 127.0.0.1:5999;branch=z9hG4bK" +
           callId +
           "\r\n"
           "From: \"Bob\" <sip:5550000@127.0.0.1>;tag=far" +
           callId +
           "\r\n"
           "To: <sip:" +
           kNumber +
           "@127.0.0.1>\r\n"
           "Call-ID: " +
           callId +
           "@127.0.0.1\r\n"
           "CSeq: 1 INVITE\r\n"
           "Contact: <sip:5550000@127.0.0.1:5999>\r\n"
           "Content-Type: application/sdp\r\n"
           "Content-Length: " +
           std::to_string(sdp.size()) + "\r\n\r\n" + sdp;
}

// Builds a bodiless request outside any call. The branch contains both method and callId, so
// requests sent back to back are distinct transactions, and CSeq is always 7 followed by the
// method.
std::string Request(const std::string& method, const std::string& callId) {
    return method + " sip:" + kNumber +
           "@127.0.0.1 SIP/2.0\r\n"
           "Via: SIP/2.0/UDP 127.0.0.1:5999;branch=z9hG4bK" +
           method + callId +
           "\r\n"
           "From: <sip:5550000@127.0.0.1>;tag=far" +
           callId +
           "\r\n"
           "To: <sip:" +
           kNumber +
           "@127.0.0.1>\r\n"
           "Call-ID: " +
           callId +
           "@127.0.0.1\r\n"
           "CSeq: 7 " +
           method +
           "\r\n"
           "Max-Forwards: 70\r\nContent-Length: 0\r\n\r\n";
}

// Returns the three-digit code of a response and the method of a request: "SIP/2.0 486 Busy Here"
// gives "486", while "INVITE sip:…" gives "INVITE".
std::string StatusOf(const std::string& message) {
    return message.starts_with("SIP/2.0 ") ? message.substr(8, 3)
                                           : message.substr(0, message.find(' '));
}

// Every datagram the phone sends within the time, with its arrival time.
std::vector<std::pair<Clock::time_point, std::string>> Collect(
    const orvane::test::LoopbackUdpSocket& proxy, std::chrono::milliseconds within) {
    // Each Receive waits at most until the shared deadline, and a wait that yields nothing just
    // goes round the loop until time runs out. The timestamp is taken when the datagram is
    // returned.
    std::vector<std::pair<Clock::time_point, std::string>> got;
    const auto end = Clock::now() + within;
    while (Clock::now() < end) {
        if (auto message = proxy.Receive(
                std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()))) {
            if (!message->empty()) {  // keep-alives are empty
                got.emplace_back(Clock::now(), *message);
            }
        }
    }
    return got;
}

// The proxy never answers. The expected INVITE times 0, 4, 6, 8 and 10 s and the CANCEL at 12 s
// are each checked within 0.1 s of the moment Call is issued.
TEST(LoopbackProxyTest, UnansweredInviteIsSentFiveTimesThenGivenUpAt12Seconds) {
    orvane::test::LoopbackUdpSocket proxy(20ms);
    Phone phone(proxy.port());
    const auto start = Clock::now();
    ASSERT_EQ(phone.client().Call(kNumber, 2, false), 0);
    // Collecting for 12.5 s leaves half a second past the 12 s give-up for the CANCEL to arrive.
    const auto sent = Collect(proxy, 12500ms);
    std::vector<double> inviteSeconds;
    std::optional<double> cancelAt;
    for (const auto& [at, text] : sent) {
        const double seconds = std::chrono::duration<double>(at - start).count();
        if (text.starts_with("INVITE ")) {
            inviteSeconds.push_back(seconds);
        } else if (text.starts_with("CANCEL ") && !cancelAt) {
            cancelAt = seconds;
        }
    }
    // Asserting the count before indexing keeps the loop below within the five entries it reads.
    ASSERT_EQ(inviteSeconds.size(), 5u);
    const double expected[] = {0, 4, 6, 8, 10};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_NEAR(inviteSeconds[i], expected[i], 0.1) << i;
    }
    ASSERT_TRUE(cancelAt);
    EXPECT_NEAR(*cancelAt, 12, 0.1);
    EXPECT_TRUE(phone.Posted(WM_SIP_CALL_TIMEOUT, 0));
    EXPECT_TRUE(phone.Posted(WM_SIP_EVENT, kEventCancelSent));
}

// With one call connected, a second INVITE must be answered with exactly 100 and then 486, and
// must leave the first call as the only leg.
TEST(LoopbackProxyTest, SecondInviteDuringCallGetsBusyHere) {
    orvane::test::LoopbackUdpSocket proxy(20ms);
    Phone phone(proxy.port());
    proxy.SendTo(phone.localPort(), IncomingInvite(phone.localPort(), "first", "127.0.0.1"));
    ASSERT_TRUE(phone.WaitEvent(kEventIncomingCall));
    phone.client().Answer();
    ASSERT_TRUE(phone.WaitEvent(kEventConnected));
    // Drains the datagrams from setting up the first call, so the next Collect sees only the
    // answers to the second INVITE.
    Collect(proxy, 200ms);

    proxy.SendTo(phone.localPort(), IncomingInvite(phone.localPort(), "second", "127.0.0.1"));
    std::vector<std::string> answers;
    for (const auto& [at, text] : Collect(proxy, 500ms)) {
        answers.push_back(StatusOf(text));
    }
    EXPECT_EQ(answers, (std::vector<std::string>{"100", "486"}));
    EXPECT_EQ(phone.client().GetCallerInfo().callId, "first");
    EXPECT_TRUE(phone.client().engine().CallInProgress());
    EXPECT_EQ(phone.client().engine().CallLegCount(), 1u);
}

// All three requests arrive together; only NOTIFY gets a response, and OPTIONS and INFO get
// nothing at all.
TEST(LoopbackProxyTest, OptionsAndInfoGetNoAnswerWhileNotifyDoes) {
    orvane::test::LoopbackUdpSocket proxy(20ms);
    Phone phone(proxy.port());
    proxy.SendTo(phone.localPort(), Request("OPTIONS", "opt"));
    proxy.SendTo(phone.localPort(), Request("INFO", "info"));
    proxy.SendTo(phone.localPort(), Request("NOTIFY", "notify"));
    std::vector<std::string> answers;
    for (const auto& [at, text] : Collect(proxy, 500ms)) {
        // Takes 14 characters from "CSeq:"; for NOTIFY that is exactly "CSeq: 7 NOTIFY" (5 + 1 + 1
        // + 1 + 6), so the check also shows which request the 200 answers.
        answers.push_back(StatusOf(text) + " " + text.substr(text.find("CSeq:"), 14));
    }
    EXPECT_EQ(answers, (std::vector<std::string>{"200 CSeq: 7 NOTIFY"}));
}

TEST(LoopbackProxyTest, IncomingOfferWithoutKnownCodecIsRefusedWith488) {
    orvane::test::LoopbackUdpSocket proxy(20ms);
    Phone phone(proxy.port());
    std::string invite = IncomingInvite(phone.localPort(), "nocodec", "127.0.0.1");
    // "RTP/AVP 0 8 101" and "RTP/AVP 3 97 99" are both 15 characters, so the Content-Length
    // computed in IncomingInvite stays correct.
    invite.replace(invite.find("RTP/AVP 0 8 101"), 15, "RTP/AVP 3 97 99");
    proxy.SendTo(phone.localPort(), invite);
    std::vector<std::string> answers;
    for (const auto& [at, text] : Collect(proxy, 500ms)) {
        answers.push_back(StatusOf(text));
    }
    // The refusal comes after ringing has been sent, so the expected order is 100, 180, 488.
    EXPECT_EQ(answers, (std::vector<std::string>{"100", "180", "488"}));
    EXPECT_FALSE(phone.client().engine().CallInProgress());
}

// A test call (third argument true) to kTestCallNumber must report its result on the first 100
// Trying, without posting Connecting, and must then leave the engine idle.
TEST(LoopbackProxyTest, TestCallReportsTheFirstTrying) {
    orvane::test::LoopbackUdpSocket proxy(20ms);
    Phone phone(proxy.port());
    ASSERT_EQ(phone.client().Call(kTestCallNumber, 2, true), 0);
    const auto invite = proxy.Receive(2s);
    ASSERT_TRUE(invite && invite->starts_with("INVITE sip:12345678901@"));
    // The Trying reuses whatever the engine's INVITE holds between "Via:" and "Contact:", so it
    // matches the transaction in the same header order the engine wrote.
    std::string trying =
        "SIP/2.0 100 Trying\r\n" +
        invite->substr(invite->find("Via:"), invite->find("Contact:") - invite->find("Via:")) +
        "Content-Length: 0\r\n\r\n";
    proxy.SendTo(phone.localPort(), trying);
    EXPECT_TRUE(phone.WaitFor(WM_SIP_TEST_RESULT, 1));
    EXPECT_FALSE(phone.Posted(WM_SIP_EVENT, kEventConnecting));
    EXPECT_TRUE(phone.WaitIdle(1s));
}

// Only the comma-separated numbers are registered, each with its own Call-ID, and UnregisterAll
// sends a wildcard unregister for each binding.
TEST(LoopbackProxyTest, RegisterSplitsNumbersAndUnregisterAllClearsEveryBinding) {
    orvane::test::LoopbackUdpSocket proxy(20ms);
    Phone phone(proxy.port());
    phone.client().Register("4990001,4990002;4990003");
    std::vector<std::string> callIds;
    for (const auto& [at, text] : Collect(proxy, 300ms)) {
        ASSERT_TRUE(text.starts_with("REGISTER "));
        // The +9 skips "Call-ID: ", and the id runs up to the '@' that IncomingInvite-style
        // Call-IDs also use.
        const auto at_id = text.find("Call-ID: ") + 9;
        callIds.push_back(text.substr(at_id, text.find('@', at_id) - at_id));
    }
    ASSERT_EQ(callIds.size(), 2u);  // the part after ";" is ignored
    EXPECT_NE(callIds[0], callIds[1]);
    EXPECT_EQ(phone.client().engine().RegistrationLegCount(), 2u);

    phone.client().UnregisterAll();
    int unregisters = 0;
    for (const auto& [at, text] : Collect(proxy, 300ms)) {
        // "Contact: *" marks a request that removes all bindings; one per registered number is
        // expected.
        unregisters += text.find("Contact: *") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(unregisters, 2);
}

}  // namespace
}  // namespace orvane::sip

namespace orvane::sip {
namespace {

// A Call-ID longer than the 99 characters the engine keeps for the current call could never be
// matched again to end the call: such an INVITE is refused and leaves no call behind.
TEST(LoopbackProxyTest, InviteWithOverlongCallIdIsRefused) {
    orvane::test::LoopbackUdpSocket proxy(20ms);
    Phone phone(proxy.port());
    // The 120 'c' characters also end up in the Via branch and the From tag, because
    // IncomingInvite derives them from callId.
    proxy.SendTo(phone.localPort(),
                 IncomingInvite(phone.localPort(), std::string(120, 'c'), "127.0.0.1"));
    std::vector<std::string> answers;
    for (const auto& [at, text] : Collect(proxy, 500ms)) {
        answers.push_back(StatusOf(text));
    }
    EXPECT_EQ(answers, (std::vector<std::string>{"100", "180", "488"}));
    EXPECT_FALSE(phone.client().engine().CallInProgress());
    EXPECT_EQ(phone.client().engine().CallLegCount(), 0u);
}

}  // namespace
}  // namespace orvane::sip
