/*
 * Holds the main window's call state as flags and drives the window, SIP client, tone players and
 * cost hooks through the ports. SIP events, button presses and timer ticks each move the state.
 * callActive_ covers the call from dialling or answering until its end and is mirrored to the cost
 * hooks. inCall_ covers only the connected part. The record of the current call is reset per call
 * and read by the call log writer. Closing while registered takes two passes: unregistering, then
 * a 2-second log-off timer whose tick ends the dialog.
 */
#include "ui/core/phone_call_logic.h"

namespace orvane::ui {
namespace {

constexpr const char* kCallTimer = "CALL_TIMER";
constexpr const char* kCallTimer2 = "CALL_TIMER_2";
constexpr const char* kIdleTimerText = "00:00:00";
constexpr int kCostModeTwoTimers = 7;

// Maps a failure code to the notification text key; codes without their own text use the general
// one.
const char* FailureNotification(int code) {
    switch (code) {
        case 401:
            return "IDS_NOTIFICATION_401";
        case 402:
            return "IDS_NOTIFICATION_402";
        case 404:  // shares the text of 484
        case 484:
            return "IDS_NOTIFICATION_484";
        case 486:
            return "IDS_NOTIFICATION_486";
        default:
            return "IDS_NOTIFICATION_GENERAL";
    }
}

// The tone of a number-field key; 0 for a key without one.
int KeyToneResource(char key) {
    if (key == '0') {
        return 155;
    }
    // The digits 1 to 9 map to consecutive resources; for example, '5' gives 147.
    if (key >= '1' && key <= '9') {
        return 143 + (key - '1');
    }
    if (key == '#') {
        return 152;
    }
    if (key == '*') {
        return 167;
    }
    return 0;
}

}  // namespace

// The clock is injectable so the start and connect times in the record can be fixed.
PhoneCallLogic::PhoneCallLogic(Ports ports, app::ClientSettings& settings,
                               const app::BrandingProfile& profile,
                               std::function<std::time_t()> now)
    : p_(ports), settings_(settings), profile_(profile), now_(std::move(now)) {}

// The key is looked up in the language texts before being shown on the status label.
void PhoneCallLogic::SetStatus(const char* key) {
    p_.window.SetLabelText("Call_STATUS", p_.window.Text(key));
}

void PhoneCallLogic::ResetCallTimerText() {
    p_.window.SetLabelText(kCallTimer, kIdleTimerText);
}

// Keeps the cost hooks' view of the call in step with callActive_.
void PhoneCallLogic::SetCallActive(bool active) {
    callActive_ = active;
    p_.cost.SetCallActive(active);
}

// Stops the tone player only when a ring-back started here is playing.
void PhoneCallLogic::StopRingback() {
    if (ringbackPlaying_) {
        p_.tones.Stop();
        ringbackPlaying_ = false;
    }
}

// Arms one balance refresh 5 seconds after a connected call ends; a call that never connected does
// not arm it. OnTimer clears the pending flag.
void PhoneCallLogic::ArmAfterCallRefresh() {
    if (inCall_ && !refreshPending_) {
        p_.window.StartTimer(kTimerAfterCall, 5000);
        refreshPending_ = true;
    }
}

// Ends a failed or cancelled attempt and returns to the online state, logging and notifying only
// when asked.
void PhoneCallLogic::EndAttempt(const char* notification_key, bool log) {
    SetStatus("ONLINE_STATUS_LABEL");
    StopRingback();
    if (log) {
        p_.window.WriteCallLog();
        p_.window.Notify(p_.window.Text(notification_key));
    }
    earlyMedia_ = false;
    SetCallActive(false);
}

void PhoneCallLogic::OnSipEvent(int code, bool test_call) {
    switch (code) {
        case 2:
            SetStatus("CONECT_STATUS_LABEL");
            return;
        case 8:
            SetStatus("LOGIN_STATUS_LABEL");
            return;
        case 180:
            SetStatus("RING_STATUS_LABEL");
            // Ring-back starts only once, and not after early media arrived, because the far end's
            // own audio then plays.
            if (!ringbackPlaying_ && !earlyMedia_ && p_.tones.HasDevice()) {
                p_.tones.PlayResource(kRingbackResource);
                ringbackPlaying_ = true;
            }
            // The cost hooks hear about ringing only on calls that have not been answered inbound.
            if (!record_.inboundAnswered) {
                p_.cost.OnRinging(record_.number);
            }
            return;
        case 183:
            SetStatus("RING_STATUS_LABEL");
            earlyMedia_ = true;
            StopRingback();
            if (!record_.inboundAnswered) {
                p_.cost.OnRinging(record_.number);
            }
            return;
        case 200:
            SetStatus("IN_CALL_STATUS_LABEL");
            p_.window.AddRecentNumber(dialledNumber_);
            inCall_ = true;
            StopRingback();
            p_.window.StartTimer(kTimerCallTick, 1000);
            // The connect time is taken from the injected clock, separately from the start time
            // set at dialling.
            record_.connectTime = now_();
            p_.cost.OnConnected();
            return;
        case 488:
            SetStatus("RING_STATUS_LABEL");
            earlyMedia_ = false;
            return;
        case 1000:
            SetStatus("ONLINE_STATUS_LABEL");
            earlyMedia_ = false;
            // Armed before inCall_ is cleared, because ArmAfterCallRefresh checks inCall_.
            ArmAfterCallRefresh();
            p_.window.StopTimer(kTimerCallTick);
            inCall_ = false;
            SetCallActive(false);
            return;
        case 2000:
        case 2001: {
            // A cancel of a test call leaves the status, timer text and active flag as they were.
            const bool test_cancel = code == 2000 && test_call;
            if (!test_cancel) {
                SetStatus("ONLINE_STATUS_LABEL");
                ResetCallTimerText();
            }
            earlyMedia_ = false;
            if (callActive_ && !test_cancel) {
                p_.window.StopTimer(kTimerCallTick);
                SetCallActive(false);
            }
            if (code == 2000) {
                StopRingback();
            }
            return;
        }
        case 2002:
            SetStatus("ONLINE_STATUS_LABEL");
            // StopRinging rejects the call and closes the incoming-call dialog unless the call was
            // answered.
            StopRinging();
            return;
        case 2003:
            p_.window.SetVoiceMailWaiting(true);
            return;
        case 2004:
            p_.window.SetVoiceMailWaiting(false);
            return;
        case 2005:
            p_.window.WriteCallLog();
            earlyMedia_ = false;
            return;
        case 2006:
            p_.window.TextMessageArrived();
            return;
        case 3000:
            SetStatus("INCOMMING_CALL_STATUS_LABEL");
            OnIncomingCall();
            return;
        // These codes end the attempt without a log entry or notification.
        case 407:
        case 481:
        case 487:
            EndAttempt(nullptr, false);
            return;
        default:
            EndAttempt(FailureNotification(code), true);
            return;
    }
}

// Values other than 1 and 2 become 1 before the client is told.
int PhoneCallLogic::SelectTunnelProfile(int profile) {
    if (profile != 1 && profile != 2) {
        profile = 1;
    }
    p_.client.SelectTunnelProfile(profile);
    tunnelProfile_ = profile;
    return profile;
}

void PhoneCallLogic::OnTestResult(bool answered) {
    // An answered test call selects profile 1; otherwise profile 2 is used.
    SelectTunnelProfile(answered ? 1 : 2);
    Register();
}

void PhoneCallLogic::Register() {
    p_.client.Register(didNumber_);
    // The tunnel flag is only sent once a tunnel was provisioned.
    if (tunnelInUse_) {
        p_.client.SetTunnel(settings_.vpnActivated != 0);
    }
    SetStatus("ONLINE_STATUS_LABEL");
    ResetCallTimerText();
    SetCallActive(false);
    // Leaving test mode here lets HangUp act again.
    settings_.nocTestMode = 0;
}

// Every call starts from a fresh record and a reset cost state, and the rate and destination
// labels are emptied.
void PhoneCallLogic::ResetRecord(const std::string& number, int direction,
                                 const char* date_format) {
    p_.cost.ResetForCall();
    record_ = CallRecord{};
    record_.number = number;
    record_.direction = direction;
    record_.startTime = now_();
    std::tm local{};
    // localtime_r is the POSIX reentrant form. Outbound records use day, month name and year, and
    // inbound ones use month/day/year.
    localtime_r(&record_.startTime, &local);
    char date[128] = {};
    std::strftime(date, sizeof date, date_format, &local);
    record_.dateText = date;
    p_.window.SetLabelText("RATE_DESC", "");
    p_.window.SetLabelText("DESTINATION_DESC", "");
}

bool PhoneCallLogic::Dial(const std::string& number) {
    // Refused while a call is active, before the service has started, or for an empty number.
    if (callActive_ || !serviceStarted_ || number.empty()) {
        return false;
    }
    // The number is kept as typed for the recent list, while the client gets the prefix-rewritten
    // form.
    dialledNumber_ = number;
    SetCallActive(true);
    ResetRecord(number, 1, "%d-%b-%y");
    const std::string rewritten = app::ApplyDialPrefixes(profile_, number);
    // Cost mode 1 shows the idle timer; other modes show the calculating text until the cost hooks
    // update it.
    if (CostMode() == 1) {
        ResetCallTimerText();
    } else {
        p_.window.SetLabelText(kCallTimer, p_.window.Text("TIMER_CALCUKTE_MESS"));
    }
    if (CostMode() == kCostModeTwoTimers) {
        p_.window.SetLabelText(kCallTimer2, p_.window.Text("TIMER_CALCUKTE_MESS"));
    }
    p_.client.Call(rewritten);
    return true;
}

void PhoneCallLogic::HangUp() {
    // Refused while no call is active and while the test mode is on.
    if (!callActive_ || settings_.nocTestMode != 0) {
        return;
    }
    // Armed before inCall_ is cleared, for the same reason as on event 1000.
    ArmAfterCallRefresh();
    inCall_ = false;
    SetCallActive(false);
    p_.client.HangUp();
    p_.window.WriteCallLog();
    p_.window.SetLabelText(kCallTimer, kIdleTimerText);
    p_.window.SetLabelText(kCallTimer2, kIdleTimerText);
}

void PhoneCallLogic::OnIncomingCall() {
    // Calls arriving while the settings or login dialog is open are rejected without ringing.
    if (settingsOpen_ || loginOpen_) {
        p_.client.Reject();
        return;
    }
    const CallerTexts caller = p_.client.GetCallerInfo();
    StartRingTone();
    // After 35 seconds unanswered, OnTimer calls StopRinging, which rejects the call.
    p_.window.StartTimer(kTimerRingTimeout, 35000);
    SetStatus("INCOMMING_CALL_STATUS_LABEL");
    // The record's number is the called number from the caller info.
    ResetRecord(caller.calledNumber, 2, "%m/%d/%y");
    // This blocks until the dialog closes, so the answer or stop buttons run inside it.
    p_.window.ShowIncomingCall(caller);
}

void PhoneCallLogic::StartRingTone() {
    if (!p_.tones.HasDevice()) {
        return;
    }
    const auto& built_in = settings_.builtInRingTones;
    const auto& downloaded = settings_.downloadedRingTones;
    // A negative selection becomes SIZE_MAX, which matches no list, so the built-in ring plays.
    const auto index = static_cast<size_t>(settings_.rt < 0 ? SIZE_MAX : settings_.rt);
    std::string file;
    // The index runs over the built-in tones, then the downloaded ones. For example, with 3
    // built-in and 2 downloaded tones, 4 picks downloaded[1].
    if (index < built_in.size()) {
        file = built_in[index];
    } else if (index < built_in.size() + downloaded.size()) {
        file = downloaded[index - built_in.size()];
    }
    if (!file.empty() && p_.ringLoop != nullptr && p_.window.FileExists(file) &&
        p_.ringLoop->PlayWavFileLoop(file, settings_.audioDevIndex)) {
        return;
    }
    // Fallback when no file was chosen, the file is missing, there is no loop player, or the loop
    // failed to start.
    p_.tones.PlayResource(kRingbackResource);
}

void PhoneCallLogic::AnswerIncoming() {
    SetCallActive(true);
    // Marking the call answered stops later ringing events from reaching the cost hooks as an
    // outbound call.
    record_.inboundAnswered = true;
    p_.cost.SetInboundAnswered(true);
    if (p_.ringLoop != nullptr) {
        p_.ringLoop->StopPlayLoop();
    }
    p_.tones.Stop();
    p_.client.Answer();
}

void PhoneCallLogic::StopRinging() {
    // After an answer the call is active, so only the dialog and the timeout are closed and
    // nothing is rejected.
    if (!callActive_) {
        if (p_.ringLoop != nullptr) {
            p_.ringLoop->StopPlayLoop();
        }
        p_.tones.Stop();
        p_.client.Reject();
    }
    p_.window.CloseIncomingCall();
    p_.window.StopTimer(kTimerRingTimeout);
}

void PhoneCallLogic::OnKey(char key) {
    const int tone = KeyToneResource(key);
    if (p_.tones.HasDevice() && tone != 0) {
        p_.tones.PlayResource(tone);
    }
    // Every key is sent as DTMF during a call, even one without a tone.
    if (callActive_) {
        p_.client.SendDtmf(std::string(1, key));
    }
}

bool PhoneCallLogic::OnTimer(int id) {
    switch (id) {
        case kTimerCallTick:
            p_.cost.OnCallTimerTick();
            return true;
        case kTimerService:
            p_.cost.SendBalanceRequest();
            return true;
        case kTimerAfterCall:
            p_.window.StopTimer(kTimerAfterCall);
            refreshPending_ = false;
            p_.cost.SendBalanceRequest();
            return true;
        case kTimerRingTimeout:
            StopRinging();
            return true;
        case kTimerLogOff:
            p_.window.StopTimer(kTimerLogOff);
            OnClose();
            return true;
        // Timers not handled here, such as the login, download and repaint timers, are left to the
        // window.
        default:
            return false;
    }
}

void PhoneCallLogic::OnClose() {
    if (callActive_) {
        return;
    }
    p_.window.WriteRecentNumbers();
    // The second pass, from the log-off timer or when not registered, ends the dialog.
    if (didNumber_.empty()) {
        p_.window.EndDialog();
        return;
    }
    // Clearing the DID number makes the log-off timer's OnClose end the dialog.
    didNumber_.clear();
    SetStatus("LOGINGOFF_STATUS_LABEL");
    p_.window.StartTimer(kTimerLogOff, 2000);
    p_.client.UnregisterAll();
}

// Only the client hang-up is done; no log is written.
void PhoneCallLogic::Shutdown() {
    if (callActive_) {
        SetCallActive(false);
        p_.client.HangUp();
    }
}

}  // namespace orvane::ui
