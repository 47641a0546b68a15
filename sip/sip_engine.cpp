/*
 * Runs all SIP work on one worker thread: commands from the client, datagrams from the sockets'
 * shared receive queue and due timers each come from their own lock-guarded queue, and each cycle
 * takes at most one of each and handles it under mutex_, which guards calls, registrations, media
 * and configuration. Queueing, socket receipt, timers and received DTMF all wake the worker by
 * raising a generation counter, so a wake-up during a cycle is not lost. Outgoing text goes
 * through the SIP socket to the proxy, or in tunnel mode to the local relay. Media objects come
 * from a factory and are rebuilt when the device changes.
 */
#include "sip/sip_engine.h"

#include <chrono>
#include <cstdio>
#include <utility>

#include "sip/constants.h"
#include "sip/osip_message.h"
#include "sip/sip_message_builder.h"
#include "sip/window_messages.h"
#include "skin/messages_map.h"

namespace orvane::sip {
namespace {

constexpr auto kKeepAliveInterval = std::chrono::seconds(35);

}  // namespace

CSIPEngine::CSIPEngine(EngineServices services, std::string localHost)
    : services_(std::move(services)), localHost_(std::move(localHost)) {
    // A start value of 0 keeps the default counter.
    if (services_.registrationCounterStart != 0) {
        registrationCounter_ = CRegistrationCounter(services_.registrationCounterStart);
    }
    // Received DTMF only wakes the worker; PollReceivedDtmf then takes the key during a cycle.
    voiceSetup_.onReceivedDtmf = [this] { NotifyWork(); };
    {
        std::lock_guard guard(mutex_);
        // The first media object is made without opening sound devices; Configure or
        // ReCreateVoiceEngine opens them later.
        RecreateVoiceLocked({}, false);
    }
    timers_ = std::make_unique<CTimerQueue>(services_.clock, [this] { NotifyWork(); });
    // The relay is made only when message boxes are available.
    if (services_.messageBoxes != nullptr) {
        relay_ = MakeTunnelRelay(*services_.messageBoxes);
        relay_->Open();
        relay_->StartReceiving();
    }
    // The keep-alive timer is armed from construction on, whether or not the worker has started
    // yet.
    Arm(kTimerKeepAlive, kKeepAliveInterval, {});
}

CSIPEngine::~CSIPEngine() {
    {
        std::lock_guard guard(wakeMutex_);
        // stop_ is set under wakeMutex_ so that the wait predicate in WorkerLoop sees it.
        stop_ = true;
    }
    wake_.notify_all();
    // A cycle holds no wait of its own beyond NAT discovery, so the worker ends promptly.
    if (worker_.joinable()) {
        worker_.join();
    }
    {
        std::lock_guard guard(mutex_);
        for (auto& [callId, leg] : calls_) {
            // Media is stopped for each leg while media_ still exists; StopMediaOf does nothing
            // once media_ is gone.
            StopMediaOf(*leg);
        }
        calls_.clear();
        registrations_.clear();
        media_.reset();
    }
    // Timers stop only after the worker has joined, so no cycle takes a timer after this.
    timers_->Stop();
    if (relay_) {
        relay_->Destroy();
    }
}

void CSIPEngine::SetSipSocket(CUDPSocketData* socket) {
    std::lock_guard guard(mutex_);
    sipSocket_ = socket;
}

void CSIPEngine::Configure(const EngineConfig& config) {
    std::lock_guard guard(mutex_);
    config_ = config;
    stun_ = StunSettings{config.stunEnabled, config.stunHost, config.stunPort};
    // A new configuration resets the NAT type and restarts the RTP port cycle at the low port.
    natType_ = kNatTypeUnknown;
    nextRtpPort_ = config.rtpLowPort;
    voiceSetup_.lowPort = config.rtpLowPort;
    voiceSetup_.highPort = config.rtpHighPort;
    // A negative device index keeps the current media object and opens no devices.
    if (config.audioDeviceIndex >= 0) {
        RecreateVoiceLocked(config.audioDeviceName, true);
    }
    if (media_) {
        media_->SetTunnel(config.tunnel);
    }
    if (relay_) {
        // The relay is rebound only for a port within 1 to 65535; otherwise it keeps its binding.
        if (config.relayPort > 0 && config.relayPort <= 65535) {
            relay_->Rebind(static_cast<uint16_t>(config.relayPort), nullptr, nullptr);
        }
        relay_->SetSignallingDestination(config.proxyHost, static_cast<uint16_t>(config.proxyPort),
                                         static_cast<uint16_t>(config.localSipPort));
        relay_->SetProfileServer(1, config.tunnelProfile1.address,
                                 static_cast<uint16_t>(config.tunnelProfile1.port));
        relay_->SetProfileServer(2, config.tunnelProfile2.address,
                                 static_cast<uint16_t>(config.tunnelProfile2.port));
        relay_->SetBinaryHeader(config.binaryTunnelHeader);
    }
    // NAT discovery runs here, on the caller's thread, while mutex_ is held, so the worker waits
    // for it.
    natType_ = DiscoverNat(config.rtpLowPort).nat_type;
}

void CSIPEngine::StartWorker() {
    // Later calls do nothing while a worker exists.
    if (!worker_.joinable()) {
        worker_ = std::thread([this] { WorkerLoop(); });
    }
}

void CSIPEngine::QueueCommand(std::unique_ptr<ActionItem> command) {
    {
        std::lock_guard guard(commandMutex_);
        commands_.Append(std::move(command));
    }
    // The wake-up comes after the command mutex is released, so the worker can take the command at
    // once.
    NotifyWork();
}

void CSIPEngine::NotifyWork() {
    {
        std::lock_guard guard(wakeMutex_);
        ++workGeneration_;
    }
    wake_.notify_all();
}

void CSIPEngine::WorkerLoop() {
    for (;;) {
        uint64_t seen = 0;
        {
            std::lock_guard guard(wakeMutex_);
            if (stop_) {
                return;
            }
            // The generation is read before the cycle: any NotifyWork during the cycle changes it,
            // and the wait below returns at once instead of missing that work.
            seen = workGeneration_;
        }
        // A cycle that found work is followed by another at once, without waiting.
        if (RunCycle()) {
            continue;
        }
        std::unique_lock lock(wakeMutex_);
        wake_.wait(lock, [&] { return stop_ || workGeneration_ != seen; });
    }
}

bool CSIPEngine::RunCycle() {
    std::unique_ptr<ActionItem> command;
    {
        // The command, receive and timer queues are each taken under their own lock, never while
        // mutex_ is held.
        std::lock_guard guard(commandMutex_);
        command = commands_.Take();
    }
    std::unique_ptr<ActionItem> datagram;
    if (command) {
        RunCommand(*command);
    }
    {
        std::lock_guard guard(receiveMutex_);
        datagram = receive_.Take();
    }
    if (datagram) {
        HandleDatagramNow(*datagram);
    }
    std::unique_ptr<ActionItem> timer = timers_->TakeReady();
    if (timer) {
        std::lock_guard guard(mutex_);
        RunTimer(*timer);
    }
    PollReceivedDtmf();
    // True when any of the three queues yielded an item; received DTMF does not count.
    return command || datagram || timer;
}

void CSIPEngine::PollReceivedDtmf() {
    std::lock_guard guard(mutex_);
    // Only the current call with running media is polled; a key of 0 means nothing was received.
    const SIPLeg* leg = callInProgress_ ? FindCall(currentCallId_) : nullptr;
    if (leg == nullptr || !leg->mediaRunning || !media_) {
        return;
    }
    if (const char key = media_->TakeReceivedDtmf(); key != 0) {
        // The cast keeps wParam non-negative for key values above 127.
        Post(WM_SIP_DTMF_RECEIVED, static_cast<unsigned char>(key));
    }
}

void CSIPEngine::RunCommand(const ActionItem& command) {
    std::lock_guard guard(mutex_);
    switch (command.type) {
        case kCommandCall:
            PlaceCall(command);
            break;
        case kCommandDtmf:
            // DTMF is sent only while a call is in progress; volume changes apply at any time.
            if (media_ && callInProgress_) {
                media_->Dtmf(command.value);
            }
            break;
        case kCommandHangUp:
            HangUp();
            break;
        case kCommandSpeakerVolume:
            if (media_) {
                media_->SetSpeakerVolume(command.value);
            }
            break;
        case kCommandMicVolume:
            if (media_) {
                media_->SetMicVolume(command.value);
            }
            break;
        case kCommandRegister:
            RegisterNumbers(command);
            break;
        case kCommandAnswer:
            Answer();
            break;
        case kCommandReject:
            Reject();
            break;
        case kCommandUnregisterAll:
            UnregisterAll();
            break;
        default:
            break;
    }
}

void CSIPEngine::RunPendingWorkNow() {
    // Only for use without a worker thread: it drains queued work synchronously until a cycle
    // finds nothing.
    if (worker_.joinable()) {
        return;
    }
    while (RunCycle()) {
    }
}

void CSIPEngine::HandleDatagramNow(const ActionItem& datagram) {
    std::lock_guard guard(mutex_);
    HandleDatagram(datagram);
}

void CSIPEngine::HandleDatagram(const ActionItem& datagram) {
    OsipMessage message = ParseOsipMessage(datagram.textA);
    if (!message) {
        // Only the control socket yields type 6; anything else that is not SIP is dropped.
        if (datagram.type == kActionControlDatagram) {
            controlText_ = datagram.textA;
            Post(WM_SIP_CONTROL_DATAGRAM, 0);
        }
        return;
    }
    if (MSG_IS_RESPONSE(message.get())) {
        HandleResponse(message.get(), datagram.textA);
    } else {
        HandleRequest(message.get(), datagram.textA);
    }
}

void CSIPEngine::RunTimer(const ActionItem& timer) {
    switch (timer.type) {
        case kTimerRetransmit:
            Retransmit(timer);
            break;
        case kTimerNoAnswer:
            NoAnswer(timer);
            break;
        case kTimerKeepAlive:
            KeepAlive();
            break;
        case kTimerRegistrationCheck:
            CheckRegistration(timer);
            break;
        case kTimerRefresh:
            RefreshRegistration(timer);
            break;
        case kTimerRemoveOldLeg:
            RemoveOldLeg(timer);
            break;
        default:
            break;
    }
}

// Built from config_ on each use, so setter changes apply to the next composed message.
ComposerConfig CSIPEngine::Composer() const {
    return ComposerConfig{config_.proxyHost, config_.proxyPort, config_.localSipPort, config_.ptime,
                          config_.onlySelectedCodec};
}

void CSIPEngine::Send(const std::string& text) {
    if (sipSocket_ == nullptr) {
        return;
    }
    // In tunnel mode the text goes to the relay on the loopback address, even without a proxy
    // host.
    if (config_.tunnel && relay_) {
        sipSocket_->Send(text.c_str(), "127.0.0.1", relay_->LocalPort(),
                         static_cast<int>(text.size()));
        return;
    }
    // Without a proxy host and without tunnelling, nothing is sent.
    if (config_.proxyHost.empty()) {
        return;
    }
    sipSocket_->Send(text.c_str(), config_.proxyHost.c_str(),
                     static_cast<uint16_t>(config_.proxyPort), static_cast<int>(text.size()));
}

void CSIPEngine::SendResponse(const std::string& request, const char* statusLine,
                              bool withContact) {
    std::string response;
    const CSIPMessageBuilder builder(Composer());
    // A response that cannot be composed is not sent, and no error is reported.
    if (builder.ComposeResponse(
            request, statusLine,
            withContact ? ResponseKind::kWithContactAndExpires : ResponseKind::kPlain,
            &response) == ComposeResult::kOk) {
        Send(response);
    }
}

void CSIPEngine::Post(uint32_t msg, intptr_t wParam, intptr_t lParam) {
    platform::post(services_.window, msg, static_cast<platform::WPARAM>(wParam), lParam);
}

void CSIPEngine::ShowError(const char* key) {
    // Without a message box service, errors are only dropped.
    if (services_.messageBoxes == nullptr) {
        return;
    }
    auto& texts = skin::CMessagesMap::Instance();
    services_.messageBoxes->show(
        {texts.GetText("APP_NAME"), texts.GetText(key), platform::MessageBoxIcon::Error});
}

// kind and both texts travel with the timer item and come back to RunTimer when it is due.
void CSIPEngine::Arm(int type, std::chrono::milliseconds delay, const std::string& textA,
                     const std::string& textB, int kind) {
    auto item = std::make_unique<ActionItem>();
    item->type = type;
    item->textA = textA;
    item->textB = textB;
    item->kind = kind;
    timers_->Arm(std::move(item), delay);
}

int CSIPEngine::NextRtpPort() {
    const int relayPort = config_.relayPort;
    // Steps by two and wraps to the low port once the high port is reached. With low 10000, high
    // 10010 and relay port 10004, calls give 10002, then 10006, since 10004 and 10005 are skipped;
    // a port read at 10010 wraps to 10000.
    int port = nextRtpPort_ >= config_.rtpHighPort ? config_.rtpLowPort : nextRtpPort_ + 2;
    while (relayPort > 0 && (port == relayPort || port == relayPort + 1)) {
        ++port;
    }
    nextRtpPort_ = port;
    return port;
}

NatFinding CSIPEngine::DiscoverNat(int rtpPort) {
    // Without a discovery function the finding is default-constructed; natType_ follows the result
    // in either case.
    NatFinding finding = services_.findNat ? services_.findNat(stun_, rtpPort) : NatFinding{};
    natType_ = finding.nat_type;
    return finding;
}

SIPLeg* CSIPEngine::FindCall(const std::string& callId) {
    const auto found = calls_.find(callId);
    return found == calls_.end() ? nullptr : found->second.get();
}

SIPLeg* CSIPEngine::FindRegistration(const std::string& callId) {
    const auto found = registrations_.find(callId);
    return found == registrations_.end() ? nullptr : found->second.get();
}

// The ID is taken by value so it can still be compared after the leg is erased, even when the
// caller passed the leg's own string.
void CSIPEngine::RemoveCall(std::string callId) {
    if (SIPLeg* leg = FindCall(callId)) {
        StopMediaOf(*leg);
        calls_.erase(callId);
    }
    // Clearing the current call ID also ends the call in progress, even when no leg was found.
    if (callId == currentCallId_) {
        currentCallId_.clear();
        callInProgress_ = false;
    }
}

void CSIPEngine::StopMediaOf(SIPLeg& leg) {
    if (leg.mediaRunning && media_) {
        media_->StopMedia();
    }
    leg.mediaRunning = false;
}

std::string CSIPEngine::FirstRegisteredNumber() const {
    // Empty when nothing is registered; otherwise the number of the entry at
    // registrations_.begin().
    return registrations_.empty() ? std::string() : registrations_.begin()->second->number;
}

// Requires mutex_ held. Every leg is marked as not running first, because its media belonged to
// the object being replaced.
void CSIPEngine::RecreateVoiceLocked(const std::string& deviceName, bool openDevices) {
    for (auto& [callId, leg] : calls_) {
        leg->mediaRunning = false;
    }
    media_.reset();
    if (!services_.mediaFactory) {
        soundDevice_ = false;
        return;
    }
    voiceSetup_.deviceName = deviceName;
    voiceSetup_.openDevices = openDevices;
    voiceSetup_.ptime = config_.ptime;
    // The factory reports through soundDevice_ whether the devices opened; the new object gets the
    // current tunnel setting.
    media_ = services_.mediaFactory(voiceSetup_, &soundDevice_);
    if (media_) {
        media_->SetTunnel(config_.tunnel);
    }
}

CallerInfo CSIPEngine::GetCallerInfo() const {
    std::lock_guard guard(mutex_);
    return caller_;
}

std::string CSIPEngine::FetchControlText() {
    std::lock_guard guard(mutex_);
    // Each text is returned once and then cleared, so a second fetch without a new datagram gives
    // an empty string.
    return std::exchange(controlText_, {});
}

std::string CSIPEngine::FetchContentList() {
    std::lock_guard guard(mutex_);
    return std::exchange(contentList_, {});
}

bool CSIPEngine::CallInProgress() const {
    std::lock_guard guard(mutex_);
    return callInProgress_;
}

std::size_t CSIPEngine::CallLegCount() const {
    std::lock_guard guard(mutex_);
    return calls_.size();
}

std::size_t CSIPEngine::RegistrationLegCount() const {
    std::lock_guard guard(mutex_);
    return registrations_.size();
}

void CSIPEngine::SetTunnel(bool on) {
    std::lock_guard guard(mutex_);
    config_.tunnel = on;
    if (media_) {
        media_->SetTunnel(on);
    }
}

void CSIPEngine::SetPtime(int ptime, int decodeValue) {
    std::lock_guard guard(mutex_);
    config_.ptime = ptime;
    // Packet time and decode value reach only the next media object that is created; the current
    // one keeps its settings.
    voiceSetup_.ptime = ptime;
    voiceSetup_.decodeValue = decodeValue;
}

void CSIPEngine::SetOnlySelectedCodec(bool only) {
    std::lock_guard guard(mutex_);
    config_.onlySelectedCodec = only;
}

void CSIPEngine::SetTunnelProfileValues(int profile, uint8_t prefixByte, int prefixCount,
                                        int shift) {
    // These relay calls take no lock and do nothing when no relay was made.
    if (relay_) {
        relay_->SetProfileValues(profile, prefixByte, prefixCount, shift);
    }
}

void CSIPEngine::SelectTunnelProfile(int profile) {
    if (relay_) {
        relay_->SelectProfile(profile);
    }
}

void CSIPEngine::ReleaseVoiceEngine() {
    std::lock_guard guard(mutex_);
    // Legs are marked as not running because their media object is destroyed without StopMedia.
    for (auto& [callId, leg] : calls_) {
        leg->mediaRunning = false;
    }
    media_.reset();
    soundDevice_ = false;
}

bool CSIPEngine::ReCreateVoiceEngine(const std::string& deviceName, int deviceIndex) {
    std::lock_guard guard(mutex_);
    // A negative index builds the media object without opening devices; with the RTP factory the
    // result is then false.
    RecreateVoiceLocked(deviceName, deviceIndex >= 0);
    return soundDevice_;
}

}  // namespace orvane::sip
