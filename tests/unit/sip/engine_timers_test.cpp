// The engine's timer-driven rules on a test clock: refresh at 0.9 of the granted expiry, removal
// of old registration legs, unregistration without refresh, the CSeq of each REGISTER, received
// telephone events, and a 2xx that arrives before any provisional answer. The worker is not
// started; the test runs the engine's cycles itself.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <memory>
#include <thread>

#include "platform/message_box.h"
#include "sip/sip_client.h"
#include "sip/sip_engine.h"
#include "sip/window_messages.h"
#include "support/loopback_udp.h"
#include "tests/support/silent_call_media.h"

namespace orvane::sip {
namespace {

using namespace std::chrono_literals;

using orvane::test::SilentMedia;

class EngineTimersTest : public ::testing::Test {
  protected:
    EngineTimersTest() {
        socket_ = MakeSipSocket(0, boxes_);
        socket_->Open();
        EngineServices services;
        services.window = &window_;
        services.clock = [this] { return now_.load(); };
        services.mediaFactory = [this](const VoiceSetup&, bool* sound) {
            *sound = true;
            return std::unique_ptr<CallMedia>(std::make_unique<SilentMedia>(heard_));
        };
        engine_ = std::make_unique<CSIPEngine>(std::move(services), "192.168.1.100");
        engine_->SetSipSocket(socket_.get());
        EngineConfig config;
        config.proxyHost = "127.0.0.1";
        config.proxyPort = proxy_.port();
        config.audioDeviceIndex = 0;
        engine_->Configure(config);
    }
    ~EngineTimersTest() override {
        engine_.reset();
        socket_->Destroy();
    }

    void Command(int type, const std::string& text = {}, bool testCall = false) {
        auto item = std::make_unique<ActionItem>();
        item->type = type;
        item->textA = text;
        item->testCall = testCall;
        item->textB = "0123456789abcdef0123456789abcdef";  // a call's Call-ID
        item->textC = "1001";
        item->textD = "secret";
        item->value = 2;
        engine_->QueueCommand(std::move(item));
        engine_->RunPendingWorkNow();
    }
    void Receive(const std::string& text) {
        ActionItem datagram;
        datagram.type = kActionReceivedDatagram;
        datagram.textA = text;
        engine_->HandleDatagramNow(datagram);
    }
    // Moves the test clock and lets the engine run what became due.
    void Advance(std::chrono::seconds by) {
        now_ += std::chrono::duration_cast<std::chrono::milliseconds>(by).count();
        for (int i = 0; i < 40; ++i) {  // the timer thread looks at the clock every 200 ms at most
            std::this_thread::sleep_for(10ms);
            engine_->RunPendingWorkNow();
        }
    }
    // Every non-empty datagram sent so far (keep-alives are empty).
    std::vector<std::string> Sent() {
        std::vector<std::string> sent;
        while (auto message = proxy_.Receive(50ms)) {
            if (!message->empty()) {
                sent.push_back(*message);
            }
        }
        return sent;
    }
    // The next non-empty datagram, without waiting for more.
    std::string NextSent() {
        while (auto message = proxy_.Receive(2s)) {
            if (!message->empty()) {
                return *message;
            }
        }
        return {};
    }
    static std::string Field(const std::string& message, const std::string& name) {
        const auto at = message.find(name + ": ");
        return at == std::string::npos
                   ? std::string()
                   : message.substr(at + name.size() + 2,
                                    message.find("\r\n", at) - at - name.size() - 2);
    }
    static std::string Response(const std::string& status, const std::string& request,
                                const std::string& extra) {
        std::string text = "SIP/2.0 " + status + "\r\n";
        for (const char* name : {"Via", "From", "To", "Call-ID", "CSeq"}) {
            text += std::string(name) + ": " + Field(request, name) + "\r\n";
        }
        return text + extra + "Content-Length: 0\r\n\r\n";
    }
    static std::string RegisterOk(const std::string& request, const std::string& extra) {
        return Response("200 OK", request, extra);
    }
    static std::string Challenge(const std::string& request) {
        return Response("401 Unauthorized", request,
                        "WWW-Authenticate: Digest realm=\"orvane\", nonce=\"n1\"\r\n");
    }

    // Dials; the far end answers the INVITE at once with a 200 OK and SDP. Returns what the
    // engine sent in reply.
    std::vector<std::string> AnswerCall(bool testCall = false) {
        Command(kCommandCall, testCall ? kTestCallNumber : "4990002", testCall);
        const auto invites = Sent();
        if (invites.size() != 1u) {
            ADD_FAILURE() << "INVITEs sent: " << invites.size();
            return {};
        }
        std::string ok = RegisterOk(invites[0], "Content-Type: application/sdp\r\n");
        const std::string sdp =
            "v=0\r\no=f 1 1 IN IP4 127.0.0.1\r\ns=-\r\nc=IN IP4 127.0.0.1\r\nt=0 0\r\n"
            "m=audio 40000 RTP/AVP 0\r\n";
        ok.replace(ok.find("Content-Length: 0\r\n\r\n"), 21,
                   "Content-Length: " + std::to_string(sdp.size()) + "\r\n\r\n" + sdp);
        Receive(ok);
        return Sent();
    }
    std::vector<long> ReceivedKeys() const {
        std::vector<long> keys;
        for (const auto& message : window_.messages()) {
            if (message.msg == WM_SIP_DTMF_RECEIVED) {
                keys.push_back(static_cast<long>(message.wParam));
            }
        }
        return keys;
    }

    std::shared_ptr<std::deque<char>> heard_ = std::make_shared<std::deque<char>>();
    std::atomic<int64_t> now_{1'000'000};
    platform::RecordingTarget window_;
    platform::RecordingMessageBox boxes_;
    orvane::test::LoopbackUdpSocket proxy_{20ms};
    std::unique_ptr<CUDPSocketData> socket_;
    std::unique_ptr<CSIPEngine> engine_;
};

TEST_F(EngineTimersTest, RefreshIsSentAtNineTenthsOfTheGrantedExpiryWithTheNextCSeq) {
    Command(kCommandRegister, "4990001");
    const auto registers = Sent();
    ASSERT_EQ(registers.size(), 1u);
    Receive(RegisterOk(registers[0], "Expires: 600\r\n"));
    Advance(539s);
    EXPECT_TRUE(Sent().empty());
    Advance(1s);
    const auto refresh = Sent();
    ASSERT_EQ(refresh.size(), 1u);
    EXPECT_EQ(Field(refresh[0], "Call-ID"), Field(registers[0], "Call-ID"));
    // A registrar ignores a REGISTER whose CSeq is not above the last one on its Call-ID.
    EXPECT_EQ(Field(refresh[0], "CSeq"), "2 REGISTER");
}

TEST_F(EngineTimersTest, EveryRegisterOfARegistrationRaisesTheCSeqAndPast999TakesANewCallId) {
    Command(kCommandRegister, "4990001");
    auto sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    const std::string firstCallId = Field(sent[0], "Call-ID");
    // Each challenge is answered on the same Call-ID with the next CSeq, up to the template's
    // three digits.
    std::string last = sent[0];
    for (int cseq = 2; cseq <= 999; ++cseq) {
        Receive(Challenge(last));
        last = NextSent();
        ASSERT_EQ(Field(last, "CSeq"), std::to_string(cseq) + " REGISTER");
        ASSERT_EQ(Field(last, "Call-ID"), firstCallId);
    }
    Receive(Challenge(last));
    sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(Field(sent[0], "CSeq"), "1 REGISTER");
    const std::string nextCallId = Field(sent[0], "Call-ID");
    EXPECT_NE(nextCallId, firstCallId);
    EXPECT_NE(sent[0].find("Authorization: Digest"), std::string::npos);
    EXPECT_EQ(engine_->RegistrationLegCount(), 1u);

    // The registration lives on under the new Call-ID: its check repeats the REGISTER there.
    Advance(10s);
    sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(Field(sent[0], "Call-ID"), nextCallId);
    EXPECT_EQ(Field(sent[0], "CSeq"), "2 REGISTER");
    // And its 2xx is taken: the refresh follows on the new Call-ID.
    Receive(RegisterOk(sent[0], "Expires: 100\r\n"));
    Advance(90s);
    sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(Field(sent[0], "Call-ID"), nextCallId);
    EXPECT_EQ(Field(sent[0], "CSeq"), "3 REGISTER");
}

TEST_F(EngineTimersTest, UnregistrationTakesTheNextCSeqToo) {
    Command(kCommandRegister, "4990001");
    auto sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    Receive(Challenge(sent[0]));
    sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    Receive(RegisterOk(sent[0], "Expires: 300\r\n"));
    Command(kCommandUnregisterAll);
    sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(Field(sent[0], "CSeq"), "3 REGISTER");
    EXPECT_EQ(Field(sent[0], "Expires"), "0");
}

TEST_F(EngineTimersTest, TwoEnginesRegisterWithDifferentCallIds) {
    EngineServices services;
    services.window = &window_;
    services.clock = [this] { return now_.load(); };
    services.mediaFactory = [](const VoiceSetup&, bool* sound) {
        *sound = false;
        return std::unique_ptr<CallMedia>(std::make_unique<SilentMedia>());
    };
    CSIPEngine second(std::move(services), "192.168.1.100");
    second.SetSipSocket(socket_.get());
    EngineConfig config;
    config.proxyHost = "127.0.0.1";
    config.proxyPort = proxy_.port();
    second.Configure(config);

    Command(kCommandRegister, "4990001");
    auto item = std::make_unique<ActionItem>();
    item->type = kCommandRegister;
    item->textA = "4990001";
    item->textC = "1001";
    item->textD = "secret";
    second.QueueCommand(std::move(item));
    second.RunPendingWorkNow();
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 2u);
    // Both counters would have started at 1000 and made the same Call-ID.
    EXPECT_NE(Field(sent[0], "Call-ID"), Field(sent[1], "Call-ID"));
}

TEST_F(EngineTimersTest, UnregisteredLegIsNotRefreshed) {
    Command(kCommandRegister, "4990001");
    const auto registers = Sent();
    ASSERT_EQ(registers.size(), 1u);
    const std::string ok = RegisterOk(registers[0], "Expires: 100\r\n");
    Receive(ok);
    Command(kCommandUnregisterAll);
    const auto unregister = Sent();
    ASSERT_EQ(unregister.size(), 1u);
    EXPECT_NE(unregister[0].find("Contact: *"), std::string::npos);
    Receive(RegisterOk(unregister[0], "Expires: 100\r\n"));
    Advance(90s);
    // The refresh armed by the first 200 finds the leg unregistered and sends nothing.
    EXPECT_TRUE(Sent().empty());
}

TEST_F(EngineTimersTest, NewRegisterRemovesTheOldLegsFifteenSecondsLater) {
    Command(kCommandRegister, "4990001,4990002");
    EXPECT_EQ(engine_->RegistrationLegCount(), 2u);
    Command(kCommandRegister, "4990003");
    EXPECT_EQ(engine_->RegistrationLegCount(), 3u);
    Advance(14s);
    EXPECT_EQ(engine_->RegistrationLegCount(), 3u);
    Advance(1s);
    EXPECT_EQ(engine_->RegistrationLegCount(), 1u);
}

TEST_F(EngineTimersTest, ReceivedTelephoneEventsArePostedOnlyWhileMediaRuns) {
    heard_->push_back('5');
    engine_->RunPendingWorkNow();
    EXPECT_TRUE(ReceivedKeys().empty());  // no call: nothing is asked of the media
    AnswerCall();
    engine_->RunPendingWorkNow();
    EXPECT_EQ(ReceivedKeys(), (std::vector<long>{'5'}));
    heard_->push_back('#');
    engine_->RunPendingWorkNow();
    EXPECT_EQ(ReceivedKeys(), (std::vector<long>{'5', '#'}));
    Command(kCommandHangUp);
    heard_->push_back('1');
    engine_->RunPendingWorkNow();
    EXPECT_EQ(ReceivedKeys(), (std::vector<long>{'5', '#'}));
}

TEST_F(EngineTimersTest, OkBeforeAnyProvisionalAnswerIsAcknowledgedAndConnects) {
    const auto answers = AnswerCall();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_TRUE(answers[0].starts_with("ACK ")) << answers[0];
    // A far end that answers at once (or whose 100 was lost) has a call: so do we.
    int connected = 0;
    for (const auto& message : window_.messages()) {
        connected += message.msg == WM_SIP_EVENT && message.wParam == kEventConnected ? 1 : 0;
    }
    EXPECT_EQ(connected, 1);
    EXPECT_TRUE(engine_->CallInProgress());
    // The INVITE is not repeated and the call is not given up.
    Advance(13s);
    EXPECT_TRUE(Sent().empty());
    EXPECT_TRUE(engine_->CallInProgress());
}

TEST_F(EngineTimersTest, TestCallAnsweredAtOnceReportsTheServerAndEnds) {
    AnswerCall(true);
    int results = 0;
    for (const auto& message : window_.messages()) {
        EXPECT_FALSE(message.msg == WM_SIP_EVENT && message.wParam == kEventConnected);
        if (message.msg == WM_SIP_TEST_RESULT) {
            EXPECT_EQ(message.wParam, 1u);
            ++results;
        }
    }
    EXPECT_EQ(results, 1);
    EXPECT_FALSE(engine_->CallInProgress());
    EXPECT_EQ(engine_->CallLegCount(), 0u);
    Advance(13s);  // no INVITE repeated, no second result
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(window_.messages().size(), 1u);
}

TEST_F(EngineTimersTest, ControlDatagramIsKeptForTheWindowAndFetchedOnce) {
    ActionItem control;
    control.type = kActionControlDatagram;
    control.textA = "4930123456";
    engine_->HandleDatagramNow(control);
    ActionItem sipSocketText;  // the same text from the SIP socket is dropped
    sipSocketText.type = kActionReceivedDatagram;
    sipSocketText.textA = "4930999999";
    engine_->HandleDatagramNow(sipSocketText);
    int posted = 0;
    for (const auto& message : window_.messages()) {
        posted += message.msg == WM_SIP_CONTROL_DATAGRAM ? 1 : 0;
    }
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(engine_->FetchControlText(), "4930123456");
    EXPECT_EQ(engine_->FetchControlText(), "");
}

TEST(SipClientTest, BusySipPortIsReportedAndCallsNeedCredentials) {
    platform::RecordingTarget window;
    platform::RecordingMessageBox boxes;
    auto busy = MakeSipSocket(0, boxes);
    ASSERT_EQ(busy->Open(), 0);
    ClientOptions options;
    options.controlSocket = false;
    CSIPClient client(busy->LocalPort(), &window, boxes, options);
    EXPECT_TRUE(window.waitFor(WM_SIP_SOCKET_FAILED, 0ms));
    EXPECT_EQ(client.Call("4990002", 2, false), 4);  // not started: no user ID or PIN
    EXPECT_EQ(client.Start("", "secret", EngineConfig{}), 2);
    // An operator test by an account that is not one of the two admitted ones is refused.
    EXPECT_EQ(client.Call("4990002", 2, false, true), 1);
    ASSERT_FALSE(boxes.shown().empty());
    EXPECT_EQ(boxes.shown().back().text, "The user is not a valid NOC Test user. Call Aborted");
    EXPECT_TRUE(window.waitFor(WM_SIP_EVENT, 0ms));
    busy->Destroy();
}

}  // namespace
}  // namespace orvane::sip
