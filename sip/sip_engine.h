#pragma once
// The SIP engine: its worker thread owns every call and registration leg and runs one cycle at a
// time (at most one command, one received datagram and one ready timer, in that order). The
// main window talks to it only through CSIPClient's commands; it answers by posting window
// messages and keeps a few texts that the window fetches.
//
// The worker never idles while work is waiting: it runs cycles back to back as long as one finds
// something to do, and otherwise waits for the stop event or new work. Everything that brings
// work wakes it (a queued command, a received datagram, a ready timer, a telephone event from
// the far end), so a dial reaches the wire at once and an idle phone does not wake 50 times a
// second to find nothing.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/message_box.h"
#include "platform/message_target.h"
#include "sip/call_id.h"
#include "sip/call_media.h"
#include "sip/compose_types.h"
#include "sip/data_action.h"
#include "sip/digest_auth.h"
#include "sip/engine_config.h"
#include "sip/nat_finding.h"
#include "sip/sip_leg.h"
#include "sip/timer_queue.h"
#include "sip/udp_socket_data.h"

typedef struct osip_message osip_message_t;

namespace orvane::sip {

// Command types of the engine's command queue.
enum CommandType : int {
    kCommandCall = 1,
    kCommandDtmf = 6,
    kCommandHangUp = 7,
    kCommandSpeakerVolume = 8,
    kCommandMicVolume = 9,
    kCommandRegister = 10,
    kCommandAnswer = 11,
    kCommandReject = 12,
    kCommandUnregisterAll = 13,
};

// Retransmission kinds.
enum PendingKind : int {
    kPendingNone = 0,
    kPendingInvite = 1,
    kPendingCancel = 3,
    kPendingBye = 4
};

struct CallerInfo {
    std::string calledNumber;
    std::string displayName;
    std::string callerNumber;
    std::string callId;
};

// The number the window's network test dials.
inline constexpr char kTestCallNumber[] = "12345678901";

struct EngineServices {
    platform::MessageTarget* window = nullptr;
    platform::MessageBoxService* messageBoxes = nullptr;
    CallMediaFactory mediaFactory = RtpCallMediaFactory();
    MillisecondClock clock = SteadyMilliseconds();
    // NAT discovery; replaced by tests that have no STUN server.
    std::function<NatFinding(const StunSettings&, int rtpPort)> findNat = FindNat;
    // Where the registration counter starts; 0 picks a random point of its range (fuzzing fixes
    // it so that stored inputs keep meeting the same registrations).
    int registrationCounterStart = 0;
};

class CSIPEngine final {
  public:
    CSIPEngine(EngineServices services, std::string localHost);
    ~CSIPEngine();
    CSIPEngine(const CSIPEngine&) = delete;
    CSIPEngine& operator=(const CSIPEngine&) = delete;

    // The socket every SIP message is sent through; owned by CSIPClient, outlives the engine.
    void SetSipSocket(CUDPSocketData* socket);
    // Main window thread, before or between calls.
    void Configure(const EngineConfig& config);
    // Starts the worker once; later calls do nothing.
    void StartWorker();

    void QueueCommand(std::unique_ptr<ActionItem> command);
    // The receive queue and its lock, filled by the SIP and control sockets.
    std::mutex& ReceiveLock() { return receiveMutex_; }
    CDataAction& ReceiveQueue() { return receive_; }
    // Wakes the worker: new work is waiting (any thread).
    void NotifyWork();

    // Handles one received datagram now, as the worker would (fuzzing and tests).
    void HandleDatagramNow(const ActionItem& datagram);
    // Runs queued commands, datagrams and ready timers until none is left; only while the
    // worker is not started (fuzzing and tests).
    void RunPendingWorkNow();

    CallerInfo GetCallerInfo() const;
    std::string FetchControlText();
    std::string FetchContentList();
    bool CallInProgress() const;
    std::size_t CallLegCount() const;
    std::size_t RegistrationLegCount() const;

    void SetTunnel(bool on);
    void SetPtime(int ptime, int decodeValue);
    void SetOnlySelectedCodec(bool only);
    void SetTunnelProfileValues(int profile, uint8_t prefixByte, int prefixCount, int shift);
    void SelectTunnelProfile(int profile);
    void ReleaseVoiceEngine();
    bool ReCreateVoiceEngine(const std::string& deviceName, int deviceIndex);

  private:
    // Worker.
    void WorkerLoop();
    bool RunCycle();
    void RunCommand(const ActionItem& command);
    void HandleDatagram(const ActionItem& datagram);
    void RunTimer(const ActionItem& timer);
    // Posts the telephone events the far end sent since the previous cycle.
    void PollReceivedDtmf();

    // Sending and helpers.
    ComposerConfig Composer() const;
    void Send(const std::string& text);
    void SendResponse(const std::string& request, const char* statusLine, bool withContact);
    void Post(uint32_t msg, intptr_t wParam, intptr_t lParam = 0);
    void ShowError(const char* key);
    void Arm(int type, std::chrono::milliseconds delay, const std::string& textA,
             const std::string& textB = {}, int kind = 0);
    int NextRtpPort();
    NatFinding DiscoverNat(int rtpPort);
    SIPLeg* FindCall(const std::string& callId);
    SIPLeg* FindRegistration(const std::string& callId);
    void RemoveCall(std::string callId);
    void StopMediaOf(SIPLeg& leg);
    std::string FirstRegisteredNumber() const;
    void RecreateVoiceLocked(const std::string& deviceName, bool openDevices);

    // Calls.
    void PlaceCall(const ActionItem& command);
    void HangUp();
    void EndCall(SIPLeg& leg);
    void Answer();
    void Reject();
    void Retransmit(const ActionItem& timer);
    void NoAnswer(const ActionItem& timer);
    void HandleResponse(osip_message_t* message, const std::string& text);
    void HandleInviteOk(osip_message_t* message, const std::string& text, SIPLeg& leg);
    void HandleFailure(osip_message_t* message, const std::string& text, int status,
                       const std::string& method);
    void AnswerChallenge(osip_message_t* message, const std::string& text, SIPLeg& leg);
    bool StartMediaFrom(osip_message_t* message, SIPLeg& leg);
    bool StartMediaTowards(SIPLeg& leg, const std::string& address, int port, int codecIndex);
    void HandleRequest(osip_message_t* message, const std::string& text);
    void IncomingInvite(osip_message_t* message, const std::string& text);
    void ReInvite(osip_message_t* message, const std::string& text, SIPLeg& leg);
    void IncomingBye(const std::string& text, const std::string& callId);
    void IncomingCancel(const std::string& text, const std::string& callId);

    // Registration and notifications.
    void RegisterNumbers(const ActionItem& command);
    void UnregisterAll();
    std::string UnusedRegistrationCallId();
    int NextRegisterCSeq(SIPLeg& leg);
    void SendRegister(SIPLeg& leg, int expires, const DigestChallenge* challenge);
    std::vector<SIPLeg*> RegistrationLegs() const;
    void HandleRegisterOk(osip_message_t* message, const std::string& callId);
    void HandleRegisterChallenge(const std::string& text, const std::string& callId);
    void RefreshRegistration(const ActionItem& timer);
    void CheckRegistration(const ActionItem& timer);
    void RemoveOldLeg(const ActionItem& timer);
    void KeepAlive();
    void HandleNotify(osip_message_t* message, const std::string& text);

    EngineServices services_;
    const std::string localHost_;

    // The engine lock: the worker holds it for each step, the window for each copy it takes.
    mutable std::mutex mutex_;
    EngineConfig config_;
    StunSettings stun_;
    int natType_ = kNatTypeUnknown;
    int nextRtpPort_ = 30000;
    std::map<std::string, std::unique_ptr<SIPLeg>> calls_;
    std::map<std::string, std::unique_ptr<SIPLeg>> registrations_;
    std::string currentCallId_;
    bool callInProgress_ = false;
    CallerInfo caller_;
    int pendingKind_ = kPendingNone;
    int retransmissions_ = 0;
    int currentPayload_ = -1;
    CRegistrationCounter registrationCounter_;
    std::string controlText_;
    std::string contentList_;
    std::unique_ptr<CallMedia> media_;
    bool soundDevice_ = false;
    VoiceSetup voiceSetup_;
    CUDPSocketData* sipSocket_ = nullptr;
    std::unique_ptr<CUDPSocketData> relay_;

    std::mutex commandMutex_;
    CDataAction commands_;
    std::mutex receiveMutex_;
    CDataAction receive_;

    std::mutex wakeMutex_;
    std::condition_variable wake_;
    uint64_t workGeneration_ = 0;
    bool stop_ = false;

    std::unique_ptr<CTimerQueue> timers_;
    std::thread worker_;
};

}  // namespace orvane::sip
