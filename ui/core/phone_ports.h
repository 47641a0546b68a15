#pragma once
// What the main window's call handling talks to: the SIP client, the window's own controls, the
// tone players and the balance and rate handling. The window wires the real pieces in; tests
// bring stand-ins.
#include <string>

namespace orvane::ui {

struct CallerTexts {
    std::string displayName;
    std::string callerNumber;
    std::string calledNumber;
};

class PhoneClient {
  public:
    virtual ~PhoneClient() = default;
    // Calls with the route values of the settings and the test flag clear.
    virtual void Call(const std::string& number) = 0;
    virtual void HangUp() = 0;
    virtual void Answer() = 0;
    virtual void Reject() = 0;
    virtual void Register(const std::string& did_number) = 0;
    virtual void SetTunnel(bool on) = 0;
    virtual void UnregisterAll() = 0;
    virtual void SelectTunnelProfile(int profile) = 0;
    virtual void SendDtmf(const std::string& key) = 0;
    virtual CallerTexts GetCallerInfo() = 0;
};

class PhoneWindowSide {
  public:
    virtual ~PhoneWindowSide() = default;
    // The language text of a key (status keys, notifier texts, the timer placeholder).
    virtual std::string Text(const std::string& key) = 0;
    virtual void SetLabelText(const std::string& label, const std::string& text) = 0;
    // The pop-up notifier: 500 ms to appear, 6000 ms to stay, 500 ms to disappear.
    virtual void Notify(const std::string& text) = 0;
    virtual void StartTimer(int id, int milliseconds) = 0;
    virtual void StopTimer(int id) = 0;
    virtual void AddRecentNumber(const std::string& number) = 0;
    virtual void WriteCallLog() = 0;
    // Shows the incoming-call dialog modally; returns once it has closed.
    virtual void ShowIncomingCall(const CallerTexts& caller) = 0;
    // Closes the incoming-call dialog from outside when it is shown.
    virtual void CloseIncomingCall() = 0;
    virtual void SetVoiceMailWaiting(bool waiting) = 0;
    virtual void TextMessageArrived() = 0;
    virtual void WriteRecentNumbers() = 0;
    // Ends the main window's modal loop.
    virtual void EndDialog() = 0;
    virtual bool FileExists(const std::string& path) = 0;
};

// The key-tone and ring-back player (built-in wave resources).
class TonePlayer {
  public:
    virtual ~TonePlayer() = default;
    virtual bool HasDevice() const = 0;
    virtual void PlayResource(int resource_id) = 0;
    virtual void Stop() = 0;
};

// The player of looped ring-tone files (the click-to-call component).
class RingLoopPlayer {
  public:
    virtual ~RingLoopPlayer() = default;
    // False when the file could not be started (the built-in ring plays instead).
    virtual bool PlayWavFileLoop(const std::string& path, int device_index) = 0;
    virtual void StopPlayLoop() = 0;
};

// The balance, rate and call cost handling.
class CallCostHooks {
  public:
    virtual ~CallCostHooks() = default;
    virtual void ResetForCall() = 0;
    virtual void SetCallActive(bool active) = 0;
    virtual void SetInboundAnswered(bool answered) = 0;
    virtual void OnConnected() = 0;
    virtual void OnRinging(const std::string& number) = 0;
    virtual void OnCallTimerTick() = 0;
    virtual void SendBalanceRequest() = 0;
};

}  // namespace orvane::ui
