#pragma once
// The main window's call handling: dialling, the call state machine of the SIP events, the
// incoming call with its ring tone, hanging up, key tones, the window's timers and the close and
// logging-off path. It owns no window; COrvaneDlg drives it and supplies the ports.
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>

#include "app/branding_profile.h"
#include "app/client_settings.h"
#include "ui/core/phone_ports.h"

namespace orvane::ui {

// Timers of the main window.
enum PhoneTimer : int {
    kTimerCallTick = 100,
    kTimerService = 200,
    kTimerAfterCall = 201,
    kTimerRingTimeout = 202,
    kTimerLogin = 203,
    kTimerLogOff = 205,
    kTimerDownload = 206,
    kTimerRepaint = 207,
};

// Built-in wave resources.
inline constexpr int kRingbackResource = 195;

// What the call log writer reads.
struct CallRecord {
    std::string number;
    int direction = 0;  // 1 outbound, 2 inbound
    std::time_t startTime = 0;
    std::string dateText;
    std::time_t connectTime = 0;
    bool inboundAnswered = false;
};

class PhoneCallLogic final {
  public:
    struct Ports {
        PhoneClient& client;
        PhoneWindowSide& window;
        TonePlayer& tones;
        RingLoopPlayer* ringLoop;  // null when the click-to-call component is missing
        CallCostHooks& cost;
    };

    PhoneCallLogic(
        Ports ports, app::ClientSettings& settings, const app::BrandingProfile& profile,
        std::function<std::time_t()> now = [] { return std::time(nullptr); });

    // The phone service has been started (dialling is refused before).
    void SetServiceStarted(bool started) { serviceStarted_ = started; }
    bool ServiceStarted() const { return serviceStarted_; }
    void SetDidNumber(const std::string& number) { didNumber_ = number; }
    const std::string& DidNumber() const { return didNumber_; }
    void SetSettingsOpen(bool open) { settingsOpen_ = open; }
    void SetLoginOpen(bool open) { loginOpen_ = open; }
    bool SettingsOpen() const { return settingsOpen_; }
    bool LoginOpen() const { return loginOpen_; }
    // The tunnel was provisioned (locally or by the login); registration then sets it on or off.
    void SetTunnelInUse(bool in_use) { tunnelInUse_ = in_use; }

    // WM_SIP_EVENT.
    void OnSipEvent(int code, bool test_call);
    // WM_SIP_TEST_RESULT: route choice, then registration.
    void OnTestResult(bool answered);
    void Register();
    // Button 20 and click-to-call; false when nothing was dialled.
    bool Dial(const std::string& number);
    // Button 22.
    void HangUp();
    // The incoming-call dialog's buttons.
    void AnswerIncoming();
    void StopRinging();
    // WM_USER+40 from the number field.
    void OnKey(char key);
    // WM_TIMER; returns true when the timer was the logic's own.
    bool OnTimer(int id);
    // WM_CLOSE: refused while a call is up; logs off first while registered.
    void OnClose();
    // Tells the tunnel profile in use; values other than 1 and 2 count as 1.
    int SelectTunnelProfile(int profile);
    int TunnelProfile() const { return tunnelProfile_; }
    // Destruction: a call still marked active is hung up.
    void Shutdown();

    bool CallActive() const { return callActive_; }
    bool InCall() const { return inCall_; }
    bool RingbackPlaying() const { return ringbackPlaying_; }
    bool EarlyMedia() const { return earlyMedia_; }
    bool RefreshPending() const { return refreshPending_; }
    const CallRecord& Record() const { return record_; }

  private:
    void SetStatus(const char* key);
    void SetCallActive(bool active);
    void ResetCallTimerText();
    void StopRingback();
    void EndAttempt(const char* notification_key, bool log);
    void ArmAfterCallRefresh();
    void OnIncomingCall();
    void StartRingTone();
    void ResetRecord(const std::string& number, int direction, const char* date_format);
    int CostMode() const { return settings_.dialerSettings[app::kCallCostMode]; }

    Ports p_;
    app::ClientSettings& settings_;
    const app::BrandingProfile& profile_;
    std::function<std::time_t()> now_;

    bool callActive_ = false;
    bool inCall_ = false;
    bool ringbackPlaying_ = false;
    bool earlyMedia_ = false;
    bool settingsOpen_ = false;
    bool loginOpen_ = false;
    bool serviceStarted_ = false;
    bool refreshPending_ = false;
    bool tunnelInUse_ = false;
    int tunnelProfile_ = 1;
    std::string didNumber_;
    std::string dialledNumber_;
    CallRecord record_;
};

}  // namespace orvane::ui
