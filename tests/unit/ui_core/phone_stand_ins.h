/*
 * Records every request from the phone-call logic into public fields that tests read back. The
 * client fake turns each request into a text line in a Log, and the window fake keeps labels,
 * timers, notifications and counters. The tone, ring-loop and cost fakes keep flags and counts.
 * Before a call, tests set fields such as caller, device, existing and broken to steer what the
 * logic sees.
 */
#pragma once
// Stand-ins for what the main window's call handling drives; each keeps a log of what it was
// asked to do.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ui/core/phone_ports.h"

namespace orvane::test {

struct Log {
    std::vector<std::string> lines;
    void add(std::string line) { lines.push_back(std::move(line)); }
    // Exact whole-line match by linear search; the order and number of repeats are not checked.
    bool has(const std::string& line) const {
        for (const auto& l : lines) {
            if (l == line) {
                return true;
            }
        }
        return false;
    }
    void clear() { lines.clear(); }
};

class FakeClient final : public ui::PhoneClient {
  public:
    void Call(const std::string& number) override { log.add("call " + number); }
    void HangUp() override { log.add("hangup"); }
    void Answer() override { log.add("answer"); }
    void Reject() override { log.add("reject"); }
    void Register(const std::string& did) override { log.add("register " + did); }
    void SetTunnel(bool on) override { log.add(on ? "tunnel on" : "tunnel off"); }
    void UnregisterAll() override { log.add("unregister"); }
    void SelectTunnelProfile(int profile) override {
        log.add("profile " + std::to_string(profile));
    }
    void SendDtmf(const std::string& key) override { log.add("dtmf " + key); }
    // Returns whatever the test stored in caller.
    ui::CallerTexts GetCallerInfo() override { return caller; }
    ui::CallerTexts caller;
    Log log;
};

class FakeWindow final : public ui::PhoneWindowSide {
  public:
    // Language texts are the keys in brackets, so a test sees which key was shown.
    std::string Text(const std::string& key) override { return "[" + key + "]"; }
    void SetLabelText(const std::string& label, const std::string& text) override {
        labels[label] = text;
    }
    void Notify(const std::string& text) override { notifications.push_back(text); }
    // A map keyed by id: starting a timer again overwrites its interval, and StopTimer removes the
    // entry so TimerRunning reports false.
    void StartTimer(int id, int ms) override { timers[id] = ms; }
    void StopTimer(int id) override { timers.erase(id); }
    void AddRecentNumber(const std::string& number) override { recent.push_back(number); }
    void WriteCallLog() override { ++callLogs; }
    // Records the caller, then runs the test's hook at once, so logic called from the hook runs
    // while the incoming event is still being handled.
    void ShowIncomingCall(const ui::CallerTexts& caller) override {
        incomingShown.push_back(caller);
        if (whileIncomingShown) {
            whileIncomingShown();
        }
    }
    void CloseIncomingCall() override { ++incomingClosed; }
    void SetVoiceMailWaiting(bool waiting) override { voiceMail = waiting; }
    void TextMessageArrived() override { ++textMessages; }
    void WriteRecentNumbers() override { ++recentWrites; }
    void EndDialog() override { ended = true; }
    // Any path with an entry counts as existing, whatever bool it holds.
    bool FileExists(const std::string& path) override { return existing.count(path) != 0; }

    std::string Status() const {
        auto it = labels.find("Call_STATUS");
        // Gives an empty string when no status has been set yet.
        return it == labels.end() ? "" : it->second;
    }
    bool TimerRunning(int id) const { return timers.count(id) != 0; }

    std::map<std::string, std::string> labels;
    std::vector<std::string> notifications;
    std::map<int, int> timers;
    std::vector<std::string> recent;
    int callLogs = 0;
    std::vector<ui::CallerTexts> incomingShown;
    std::function<void()> whileIncomingShown;
    int incomingClosed = 0;
    bool voiceMail = false;
    int textMessages = 0;
    int recentWrites = 0;
    bool ended = false;
    std::map<std::string, bool> existing;
};

class FakeTones final : public ui::TonePlayer {
  public:
    bool HasDevice() const override { return device; }
    // Records the id without checking device, so a test sees no tones only if the logic itself
    // checks HasDevice first.
    void PlayResource(int id) override {
        played.push_back(id);
        playing = true;
    }
    void Stop() override { playing = false; }
    bool device = true;
    bool playing = false;
    std::vector<int> played;
};

class FakeRingLoop final : public ui::RingLoopPlayer {
  public:
    bool PlayWavFileLoop(const std::string& path, int device) override {
        // A broken loop fails before touching file, deviceIndex or looping, which keep their
        // defaults, such as deviceIndex -1.
        if (broken) {
            return false;
        }
        file = path;
        deviceIndex = device;
        looping = true;
        return true;
    }
    void StopPlayLoop() override { looping = false; }
    std::string file;
    int deviceIndex = -1;
    bool looping = false;
    bool broken = false;  // the component could not be created
};

class FakeCost final : public ui::CallCostHooks {
  public:
    // Only reset, connected and rate requests go into the log; the other hooks become flags and
    // counts.
    void ResetForCall() override { log.add("reset"); }
    void SetCallActive(bool active) override { callActive = active; }
    void SetInboundAnswered(bool answered) override { inboundAnswered = answered; }
    void OnConnected() override { log.add("connected"); }
    void OnRinging(const std::string& number) override { log.add("rate " + number); }
    void OnCallTimerTick() override { ++ticks; }
    void SendBalanceRequest() override { ++balanceRequests; }
    Log log;
    bool callActive = false;
    bool inboundAnswered = false;
    int ticks = 0;
    int balanceRequests = 0;
};

}  // namespace orvane::test
