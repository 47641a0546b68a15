/*
 * Exercises the main window's call logic through recording fakes for the phone client, window,
 * tone player, ring-loop player and cost hooks. Tests feed numbered events into OnSipEvent, timer
 * ids into OnTimer and key presses into OnKey. They then read back what the fakes recorded and the
 * logic's own state, such as CallActive, InCall and RefreshPending. Outgoing calls go through
 * Dial, events 2 and 180, then 200; incoming calls start with event 3000 and a caller read from
 * the client. The logic reads settings_ and profile_ as it runs, so a test may change them after
 * construction.
 */
#include "ui/core/phone_call_logic.h"

#include <gtest/gtest.h>

#include "phone_stand_ins.h"

namespace orvane::ui {
namespace {

// Status texts as FakeWindow renders them: the language key in brackets.
constexpr const char* kOnline = "[ONLINE_STATUS_LABEL]";
constexpr const char* kRinging = "[RING_STATUS_LABEL]";

class PhoneCallLogicTest : public ::testing::Test {
  protected:
    PhoneCallLogicTest() {
        // Cost mode 1 makes Dial show a zeroed call timer; other modes show a calculating text
        // instead.
        settings_.dialerSettings[app::kCallCostMode] = 1;
        // Dial is refused until the service is marked started.
        logic_.SetServiceStarted(true);
    }

    // An ASSERT in a helper returns only from the helper, so after a refused dial the test carries
    // on and fails on its own checks.
    void DialAndRing() {
        ASSERT_TRUE(logic_.Dial("5551234"));
        logic_.OnSipEvent(2, false);
        logic_.OnSipEvent(180, false);
    }
    void Connect() {
        DialAndRing();
        logic_.OnSipEvent(200, false);
    }
    void Incoming() {
        // The display name is the placeholder "Anonymous", and the incoming dialog still receives
        // it unchanged.
        client_.caller = {"Anonymous", "", "4990001"};
        logic_.OnSipEvent(3000, false);
    }

    test::FakeClient client_;
    test::FakeWindow window_;
    test::FakeTones tones_;
    test::FakeRingLoop ringLoop_;
    test::FakeCost cost_;
    app::ClientSettings settings_;
    app::BrandingProfile profile_;
    // Declared last, so every fake and the settings it refers to exist before it is built; the
    // ring-loop player goes in by pointer.
    PhoneCallLogic logic_{{client_, window_, tones_, &ringLoop_, cost_}, settings_, profile_};
};

TEST_F(PhoneCallLogicTest, DialRewritesTheNumberAndMarksTheCallActive) {
    profile_.prefixToRemove = "00";
    profile_.prefixToAdd = "9";
    // With "00" removed and "9" added, "0044123" is sent as "944123", while the call record keeps
    // the number as typed.
    ASSERT_TRUE(logic_.Dial("0044123"));
    EXPECT_TRUE(client_.log.has("call 944123"));
    EXPECT_TRUE(logic_.CallActive());
    EXPECT_TRUE(cost_.callActive);
    EXPECT_EQ(logic_.Record().number, "0044123");
    // Direction 1 marks a dialled call; incoming calls record 2.
    EXPECT_EQ(logic_.Record().direction, 1);
    EXPECT_EQ(window_.labels["CALL_TIMER"], "00:00:00");
    // A second dial while the call is up is ignored.
    EXPECT_FALSE(logic_.Dial("777"));
}

TEST_F(PhoneCallLogicTest, DialIsRefusedBeforeTheServiceStartsOrWithoutANumber) {
    EXPECT_FALSE(logic_.Dial(""));
    logic_.SetServiceStarted(false);
    EXPECT_FALSE(logic_.Dial("123"));
    EXPECT_TRUE(client_.log.lines.empty());
}

TEST_F(PhoneCallLogicTest, CostModesOtherThanOneShowTheCalculatingText) {
    settings_.dialerSettings[app::kCallCostMode] = 7;
    logic_.Dial("123");
    EXPECT_EQ(window_.labels["CALL_TIMER"], "[TIMER_CALCUKTE_MESS]");
    EXPECT_EQ(window_.labels["CALL_TIMER_2"], "[TIMER_CALCUKTE_MESS]");
}

TEST_F(PhoneCallLogicTest, RingingStartsTheRingbackAndAsksForTheRate) {
    DialAndRing();
    EXPECT_EQ(window_.Status(), kRinging);
    EXPECT_TRUE(logic_.RingbackPlaying());
    EXPECT_EQ(tones_.played, std::vector<int>{kRingbackResource});
    // Event 180 plays the ringback resource and asks the cost hooks for the rate of the dialled
    // number.
    EXPECT_TRUE(cost_.log.has("rate 5551234"));
}

TEST_F(PhoneCallLogicTest, EarlyMediaBeforeRingingKeepsTheRingbackOff) {
    logic_.Dial("5551234");
    // Once 183 has arrived, later 180 events set the ringing status but start no ringback.
    logic_.OnSipEvent(183, false);
    logic_.OnSipEvent(180, false);
    logic_.OnSipEvent(180, false);
    EXPECT_TRUE(tones_.played.empty());
    EXPECT_FALSE(logic_.RingbackPlaying());
    EXPECT_EQ(window_.Status(), kRinging);
}

TEST_F(PhoneCallLogicTest, EarlyMediaAfterRingingStopsTheRingback) {
    DialAndRing();
    // A 183 after ringing stops the tone that is already playing.
    logic_.OnSipEvent(183, false);
    EXPECT_FALSE(tones_.playing);
    EXPECT_FALSE(logic_.RingbackPlaying());
}

TEST_F(PhoneCallLogicTest, NoOutputDeviceMeansNoTonesAtAll) {
    tones_.device = false;
    DialAndRing();
    // DTMF still goes to the client; only the local tone is skipped.
    logic_.OnKey('5');
    EXPECT_TRUE(tones_.played.empty());
    EXPECT_TRUE(client_.log.has("dtmf 5"));
}

TEST_F(PhoneCallLogicTest, ConnectedCallRunsTheTimerAndEndsWithARefresh) {
    Connect();
    EXPECT_EQ(window_.Status(), "[IN_CALL_STATUS_LABEL]");
    EXPECT_TRUE(logic_.InCall());
    EXPECT_FALSE(tones_.playing);
    // Event 200 starts a one-second call tick, each tick feeds the cost hooks once, and the number
    // is added to the recent list.
    EXPECT_EQ(window_.timers[kTimerCallTick], 1000);
    EXPECT_EQ(window_.recent, std::vector<std::string>{"5551234"});
    logic_.OnTimer(kTimerCallTick);
    logic_.OnTimer(kTimerCallTick);
    EXPECT_EQ(cost_.ticks, 2);

    // Event 1000 ends the connected call: the tick stops and a five-second after-call timer
    // starts, and its firing sends one balance request and clears the pending refresh.
    logic_.OnSipEvent(1000, false);
    EXPECT_EQ(window_.Status(), kOnline);
    EXPECT_FALSE(window_.TimerRunning(kTimerCallTick));
    EXPECT_EQ(window_.timers[kTimerAfterCall], 5000);
    EXPECT_FALSE(logic_.CallActive());
    EXPECT_TRUE(logic_.RefreshPending());

    logic_.OnTimer(kTimerAfterCall);
    EXPECT_EQ(cost_.balanceRequests, 1);
    EXPECT_FALSE(logic_.RefreshPending());
    EXPECT_FALSE(window_.TimerRunning(kTimerAfterCall));
}

TEST_F(PhoneCallLogicTest, TestCallCancelChangesNothing) {
    DialAndRing();
    window_.labels["CALL_TIMER"] = "00:00:07";
    // With the test-call flag set, event 2000 leaves the status, the timer label and the call
    // state as they were.
    logic_.OnSipEvent(2000, true);
    EXPECT_EQ(window_.Status(), kRinging);
    EXPECT_EQ(window_.labels["CALL_TIMER"], "00:00:07");
    EXPECT_TRUE(logic_.CallActive());
}

TEST_F(PhoneCallLogicTest, CancelOfTheCallEndsItAndStopsTheRingback) {
    DialAndRing();
    logic_.OnSipEvent(2000, false);
    EXPECT_EQ(window_.Status(), kOnline);
    EXPECT_EQ(window_.labels["CALL_TIMER"], "00:00:00");
    EXPECT_FALSE(logic_.CallActive());
    EXPECT_FALSE(tones_.playing);
}

TEST_F(PhoneCallLogicTest, FailuresNotifyAndLogOrEndSilently) {
    struct Case {
        int code;
        const char* notification;  // null: silent, no log
    } cases[] = {
        {401, "[IDS_NOTIFICATION_401]"},
        {402, "[IDS_NOTIFICATION_402]"},
        {404, "[IDS_NOTIFICATION_484]"},
        {484, "[IDS_NOTIFICATION_484]"},
        {486, "[IDS_NOTIFICATION_486]"},
        {503, "[IDS_NOTIFICATION_GENERAL]"},
        {5, "[IDS_NOTIFICATION_GENERAL]"},
        {407, nullptr},
        {481, nullptr},
        {487, nullptr},
    };
    // Every case dials again on the same fixture, which works only because the previous case left
    // no call active; the recorded notifications and log count are cleared first.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        window_.notifications.clear();
        window_.callLogs = 0;
        DialAndRing();
        // 404 shares the 484 notification, and 503 and 5 both fall to the general one.
        logic_.OnSipEvent(c.code, false);
        EXPECT_EQ(window_.Status(), kOnline);
        EXPECT_FALSE(logic_.CallActive());
        EXPECT_FALSE(logic_.EarlyMedia());
        EXPECT_FALSE(tones_.playing);
        if (c.notification != nullptr) {
            EXPECT_EQ(window_.notifications, std::vector<std::string>{c.notification});
            EXPECT_EQ(window_.callLogs, 1);
        } else {
            EXPECT_TRUE(window_.notifications.empty());
            EXPECT_EQ(window_.callLogs, 0);
        }
    }
}

TEST_F(PhoneCallLogicTest, UnreadableFarSdpKeepsTheCallGoing) {
    logic_.Dial("1");
    logic_.OnSipEvent(183, false);
    // A 488 after 183 only clears early media; the call stays up and the status still reads
    // ringing.
    logic_.OnSipEvent(488, false);
    EXPECT_TRUE(logic_.CallActive());
    EXPECT_FALSE(logic_.EarlyMedia());
    EXPECT_EQ(window_.Status(), kRinging);
}

TEST_F(PhoneCallLogicTest, HangUpEndsTheCallAndLogsIt) {
    Connect();
    // Hanging up resets both timer labels and leaves a balance refresh pending.
    logic_.HangUp();
    EXPECT_TRUE(client_.log.has("hangup"));
    EXPECT_EQ(window_.callLogs, 1);
    EXPECT_FALSE(logic_.CallActive());
    EXPECT_TRUE(logic_.RefreshPending());
    EXPECT_EQ(window_.labels["CALL_TIMER"], "00:00:00");
    EXPECT_EQ(window_.labels["CALL_TIMER_2"], "00:00:00");
}

TEST_F(PhoneCallLogicTest, HangUpIsIgnoredDuringATestCallOrWithoutACall) {
    // This first HangUp has no call to end; with nocTestMode at 1, a dialled call ignores HangUp
    // too.
    logic_.HangUp();
    settings_.nocTestMode = 1;
    logic_.Dial("1");
    logic_.HangUp();
    EXPECT_FALSE(client_.log.has("hangup"));
}

TEST_F(PhoneCallLogicTest, KeysPlayTheirTonesAndSendDtmfOnlyDuringACall) {
    const std::pair<char, int> keys[] = {
        {'0', 155}, {'1', 143}, {'9', 151}, {'#', 152}, {'*', 167}};
    // Each dial-pad key plays one tone resource even without a call; a key outside the pad does
    // nothing.
    for (auto [key, tone] : keys) {
        tones_.played.clear();
        logic_.OnKey(key);
        EXPECT_EQ(tones_.played, std::vector<int>{tone}) << key;
    }
    tones_.played.clear();
    logic_.OnKey('a');
    EXPECT_TRUE(tones_.played.empty());
    EXPECT_TRUE(client_.log.lines.empty());
    // DTMF is sent only once a call is active.
    logic_.Dial("1");
    logic_.OnKey('#');
    EXPECT_TRUE(client_.log.has("dtmf #"));
}

TEST_F(PhoneCallLogicTest, IncomingCallRingsShowsTheCallerAndStopsAfterTimeout) {
    Incoming();
    EXPECT_EQ(window_.Status(), "[INCOMMING_CALL_STATUS_LABEL]");
    ASSERT_EQ(window_.incomingShown.size(), 1u);
    EXPECT_EQ(window_.incomingShown[0].displayName, "Anonymous");
    EXPECT_EQ(tones_.played, std::vector<int>{kRingbackResource});
    // Incoming arms a 35-second ring timeout; with no ring-tone files set, the built-in ringback
    // resource plays.
    EXPECT_EQ(window_.timers[kTimerRingTimeout], 35000);
    EXPECT_EQ(logic_.Record().number, "4990001");
    EXPECT_EQ(logic_.Record().direction, 2);
    EXPECT_EQ(logic_.Record().dateText.size(), 8u);

    // Nobody answers: the 35-second timer fires.
    logic_.OnTimer(kTimerRingTimeout);
    // The timeout rejects the call, stops the ring, closes the dialog and stops its own timer.
    EXPECT_TRUE(client_.log.has("reject"));
    EXPECT_FALSE(tones_.playing);
    EXPECT_EQ(window_.incomingClosed, 1);
    EXPECT_FALSE(window_.TimerRunning(kTimerRingTimeout));
}

TEST_F(PhoneCallLogicTest, IncomingCallPlaysTheChosenRingToneFileInALoop) {
    settings_.builtInRingTones = {"/rings/a.wav"};
    settings_.downloadedRingTones = {"/rings/b.wav"};
    // rt indexes the built-in list followed by the downloaded one, so 1 picks the downloaded file
    // here; FileExists must report the file for the loop to be used.
    settings_.rt = 1;
    settings_.audioDevIndex = 3;
    window_.existing["/rings/b.wav"] = true;
    Incoming();
    EXPECT_TRUE(ringLoop_.looping);
    EXPECT_EQ(ringLoop_.file, "/rings/b.wav");
    EXPECT_EQ(ringLoop_.deviceIndex, 3);
    EXPECT_TRUE(tones_.played.empty());
}

TEST_F(PhoneCallLogicTest, MissingRingToneFileFallsBackToTheBuiltInRing) {
    settings_.builtInRingTones = {"/rings/gone.wav"};
    // rt 0 picks a file that FileExists does not report, so the built-in ringback plays instead.
    settings_.rt = 0;
    Incoming();
    EXPECT_FALSE(ringLoop_.looping);
    EXPECT_EQ(tones_.played, std::vector<int>{kRingbackResource});
}

TEST_F(PhoneCallLogicTest, RingToneFileWithoutItsPlayerFallsBackToTheBuiltInRing) {
    settings_.builtInRingTones = {"/rings/a.wav"};
    window_.existing["/rings/a.wav"] = true;
    // PlayWavFileLoop returns false here, which also falls back to the built-in ring.
    ringLoop_.broken = true;
    Incoming();
    EXPECT_EQ(tones_.played, std::vector<int>{kRingbackResource});
}

TEST_F(PhoneCallLogicTest, AnswerConnectsAndLaterClosingDoesNotReject) {
    settings_.builtInRingTones = {"/r.wav"};
    window_.existing["/r.wav"] = true;
    // Runs inside ShowIncomingCall, so answering happens while the incoming event is still being
    // handled; the later StopRinging must not reject.
    window_.whileIncomingShown = [this] {
        logic_.AnswerIncoming();
        logic_.StopRinging();  // the dialog closes after Answer
    };
    Incoming();
    EXPECT_TRUE(client_.log.has("answer"));
    EXPECT_FALSE(client_.log.has("reject"));
    EXPECT_FALSE(ringLoop_.looping);
    EXPECT_TRUE(logic_.CallActive());
    EXPECT_TRUE(cost_.inboundAnswered);
    logic_.OnSipEvent(200, false);
    EXPECT_TRUE(logic_.InCall());
}

TEST_F(PhoneCallLogicTest, CallerGivingUpClosesTheIncomingDialog) {
    // Event 2002 arrives while the dialog is shown; it closes the dialog and cancels the ring
    // timeout.
    window_.whileIncomingShown = [this] { logic_.OnSipEvent(2002, false); };
    Incoming();
    EXPECT_EQ(window_.incomingClosed, 1);
    EXPECT_EQ(window_.Status(), kOnline);
    EXPECT_FALSE(window_.TimerRunning(kTimerRingTimeout));
}

TEST_F(PhoneCallLogicTest, IncomingCallWhileADialogIsOpenIsRejectedAtOnce) {
    // The first pass runs with the settings dialog open and the second with the login dialog;
    // either one rejects the call before any dialog, tone or call log.
    for (int open = 0; open < 2; ++open) {
        client_.log.clear();
        logic_.SetSettingsOpen(open == 0);
        logic_.SetLoginOpen(open == 1);
        Incoming();
        EXPECT_TRUE(client_.log.has("reject"));
        EXPECT_TRUE(window_.incomingShown.empty());
        EXPECT_TRUE(tones_.played.empty());
        EXPECT_EQ(window_.callLogs, 0);
    }
}

TEST_F(PhoneCallLogicTest, TestResultChoosesTheRouteAndRegisters) {
    logic_.SetDidNumber("4990001");
    logic_.SetTunnelInUse(true);
    settings_.vpnActivated = 1;
    settings_.nocTestMode = 1;
    // A false result selects profile 2, registers the DID with the tunnel on and clears
    // nocTestMode; a true result selects profile 1.
    logic_.OnTestResult(false);
    EXPECT_EQ(logic_.TunnelProfile(), 2);
    EXPECT_TRUE(client_.log.has("profile 2"));
    EXPECT_TRUE(client_.log.has("register 4990001"));
    EXPECT_TRUE(client_.log.has("tunnel on"));
    EXPECT_EQ(window_.Status(), kOnline);
    EXPECT_EQ(settings_.nocTestMode, 0);
    logic_.OnTestResult(true);
    EXPECT_EQ(logic_.TunnelProfile(), 1);
    EXPECT_EQ(logic_.SelectTunnelProfile(9), 1);
}

TEST_F(PhoneCallLogicTest, ClosingDuringACallDoesNothing) {
    logic_.SetDidNumber("4990001");
    Connect();
    // With a call up, closing does not unregister, end the dialog or write the recent numbers.
    logic_.OnClose();
    EXPECT_FALSE(window_.ended);
    EXPECT_EQ(window_.recentWrites, 0);
    EXPECT_FALSE(client_.log.has("unregister"));
}

TEST_F(PhoneCallLogicTest, ClosingWhileRegisteredLogsOffForTwoSeconds) {
    logic_.SetDidNumber("4990001");
    // A DID being set counts as registered: closing unregisters, clears the DID and waits two
    // seconds before ending.
    logic_.OnClose();
    EXPECT_FALSE(window_.ended);
    EXPECT_EQ(window_.Status(), "[LOGINGOFF_STATUS_LABEL]");
    EXPECT_EQ(window_.timers[kTimerLogOff], 2000);
    EXPECT_TRUE(client_.log.has("unregister"));
    EXPECT_TRUE(logic_.DidNumber().empty());

    // Once the log-off timer fires, the dialog has ended and the recent numbers have been written
    // twice.
    logic_.OnTimer(kTimerLogOff);
    EXPECT_TRUE(window_.ended);
    EXPECT_FALSE(window_.TimerRunning(kTimerLogOff));
    EXPECT_EQ(window_.recentWrites, 2);
}

TEST_F(PhoneCallLogicTest, ClosingWhenNotRegisteredEndsAtOnce) {
    logic_.OnClose();
    EXPECT_TRUE(window_.ended);
    EXPECT_FALSE(client_.log.has("unregister"));
}

TEST_F(PhoneCallLogicTest, VoiceMailAndMessagesReachTheWindow) {
    // Events 2003 and 2004 set and clear the voice-mail flag, 2006 reports a text message and 2005
    // writes a call log.
    logic_.OnSipEvent(2003, false);
    EXPECT_TRUE(window_.voiceMail);
    logic_.OnSipEvent(2004, false);
    EXPECT_FALSE(window_.voiceMail);
    logic_.OnSipEvent(2006, false);
    EXPECT_EQ(window_.textMessages, 1);
    logic_.OnSipEvent(2005, false);
    EXPECT_EQ(window_.callLogs, 1);
}

TEST_F(PhoneCallLogicTest, ShutdownHangsUpACallStillActive) {
    DialAndRing();
    // Shutdown hangs up a call that has only reached ringing.
    logic_.Shutdown();
    EXPECT_TRUE(client_.log.has("hangup"));
    EXPECT_FALSE(logic_.CallActive());
}

}  // namespace
}  // namespace orvane::ui
