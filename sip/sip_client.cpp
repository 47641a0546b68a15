/*
 * Gives the main window a thin front end to the SIP engine. The constructor opens the SIP socket
 * (and, if enabled, the control socket) and builds the engine. Start configures the engine, points
 * both sockets at the engine's shared receive lock and queue, and starts the worker and receivers
 * the first time only. The call, DTMF, volume, registration and answer methods only check their
 * input and queue a command that carries the stored user ID and PIN, so Start must have stored
 * credentials first. Destruction stops socket wake-ups, then the engine, then the sockets.
 */
#include "sip/sip_client.h"

#include <chrono>

#include "sip/call_id.h"
#include "sip/window_messages.h"
#include "skin/messages_map.h"

namespace orvane::sip {
namespace {

// A fixed list of user ID and PIN pairs; an operator test call is allowed only for one of them.
struct OperatorTestUser {
    const char* userId;
    const char* pin;
};
constexpr OperatorTestUser kOperatorTestUsers[] = {{"57183046", "8293"}, {"61925738", "7521"}};

bool IsOperatorTestUser(const std::string& userId, const std::string& pin) {
    for (const auto& user : kOperatorTestUsers) {
        // Both values must match the same entry.
        if (userId == user.userId && pin == user.pin) {
            return true;
        }
    }
    return false;
}

// Seconds since the Unix epoch, from the system clock; used as the time input of the call's
// Call-ID.
int64_t NowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

CSIPClient::CSIPClient(uint16_t localSipPort, platform::MessageTarget* window,
                       platform::MessageBoxService& messageBoxes, ClientOptions options)
    : window_(window), messageBoxes_(messageBoxes) {
    sipSocket_ = MakeSipSocket(localSipPort, messageBoxes);
    // A socket that fails to open is dropped and the window is told; Start creates a new one
    // later.
    if (sipSocket_->Open() != 0) {
        sipSocket_.reset();
        platform::post(window_, WM_SIP_SOCKET_FAILED, 0, 0);
    }
    if (options.controlSocket) {
        controlSocket_ = MakeControlSocket(messageBoxes);
        controlSocket_->Open();
    }
    EngineServices services;
    services.window = window;
    services.messageBoxes = &messageBoxes;
    services.mediaFactory = std::move(options.mediaFactory);
    services.findNat = std::move(options.findNat);
    engine_ = std::make_unique<CSIPEngine>(std::move(services), LOCAL_HOST_TEXT);
    engine_->SetSipSocket(sipSocket_.get());
}

CSIPClient::~CSIPClient() {
    // The receive threads wake the engine; they must stop doing so before it goes. Clearing a
    // notifier waits for a wake-up in progress, as both happen under the socket's queue lock.
    for (CUDPSocketData* socket : {sipSocket_.get(), controlSocket_.get()}) {
        if (socket != nullptr) {
            // An empty notifier stops the socket from waking the engine.
            socket->SetQueuedNotifier({});
        }
    }
    // The engine goes next: its worker sends through the sockets until it stops.
    engine_.reset();
    // The sockets are destroyed only after the engine is gone, so its worker never sends through a
    // destroyed socket.
    if (controlSocket_) {
        controlSocket_->Destroy();
    }
    if (sipSocket_) {
        sipSocket_->Destroy();
    }
}

uint16_t CSIPClient::SipPort() const {
    // 0 also after a failed open in the constructor, until Start creates a socket again.
    return sipSocket_ ? sipSocket_->LocalPort() : 0;
}

int CSIPClient::Start(const std::string& userId, const std::string& pin,
                      const EngineConfig& config) {
    if (userId.empty() || pin.empty() || config.proxyHost.empty()) {
        return 2;
    }
    userId_ = userId;
    pin_ = pin;
    // The engine is configured before the sockets are rebound, so datagrams arriving after the
    // rebind meet the new settings.
    engine_->Configure(config);
    const auto wake = [this] { engine_->NotifyWork(); };
    // Covers the case where the constructor's socket failed to open.
    if (!sipSocket_) {
        sipSocket_ = MakeSipSocket(static_cast<uint16_t>(config.localSipPort), messageBoxes_);
        engine_->SetSipSocket(sipSocket_.get());
    }
    // The notifier is set before the rebind, so the first datagram received already wakes the
    // worker.
    sipSocket_->SetQueuedNotifier(wake);
    // Both sockets feed the same engine lock and queue; datagrams from either are taken in one
    // stream by the worker.
    sipSocket_->Rebind(static_cast<uint16_t>(config.localSipPort), &engine_->ReceiveLock(),
                       &engine_->ReceiveQueue());
    if (controlSocket_) {
        controlSocket_->SetQueuedNotifier(wake);
        controlSocket_->Rebind(kControlPort, &engine_->ReceiveLock(), &engine_->ReceiveQueue());
    }
    // A second Start only reconfigures and rebinds; the worker and receivers keep running.
    if (!started_) {
        started_ = true;
        engine_->StartWorker();
        sipSocket_->StartReceiving();
        if (controlSocket_) {
            controlSocket_->StartReceiving();
        }
    }
    return 0;
}

int CSIPClient::Call(const std::string& number, int codecIndex, bool testCall, bool operatorTest) {
    // Checked before the credential check; a refused test shows an error and posts call-over so
    // the window leaves its calling state.
    if (operatorTest && !IsOperatorTestUser(userId_, pin_)) {
        auto& texts = skin::CMessagesMap::Instance();
        messageBoxes_.show({texts.GetText("APP_NAME"),
                            "The user is not a valid NOC Test user. Call Aborted",
                            platform::MessageBoxIcon::Error});
        platform::post(window_, WM_SIP_EVENT, kEventCallOver, 0);
        return 1;
    }
    if (userId_.empty() || pin_.empty()) {
        return 4;
    }
    auto item = std::make_unique<ActionItem>();
    item->type = kCommandCall;
    item->textA = number;
    // textB carries the Call-ID, made from the current second, the number and the credentials;
    // value carries the codec index.
    item->textB = MakeCallCallId(NowSeconds(), number, userId_, pin_);
    item->textC = userId_;
    item->textD = pin_;
    item->value = codecIndex;
    item->testCall = testCall;
    engine_->QueueCommand(std::move(item));
    return 0;
}

bool CSIPClient::SendDtmf(const std::string& key) {
    int value = -1;
    // Maps keys to DTMF values: "*" to 10, "#" to 11 and a single digit to itself, so "5" gives 5;
    // "12" or "" gives false and queues nothing.
    if (key == "*") {
        value = 10;
    } else if (key == "#") {
        value = 11;
    } else if (key.size() == 1 && key[0] >= '0' && key[0] <= '9') {
        value = key[0] - '0';
    }
    if (value < 0) {
        return false;
    }
    Queue(kCommandDtmf, value);
    return true;
}

void CSIPClient::HangUp() {
    Queue(kCommandHangUp);
}
void CSIPClient::SetSpeakerVolume(int value) {
    Queue(kCommandSpeakerVolume, value);
}
void CSIPClient::SetMicVolume(int value) {
    Queue(kCommandMicVolume, value);
}
void CSIPClient::Register(const std::string& numbers) {
    Queue(kCommandRegister, 0, numbers);
}
void CSIPClient::Answer() {
    Queue(kCommandAnswer);
}
void CSIPClient::Reject() {
    Queue(kCommandReject);
}
void CSIPClient::UnregisterAll() {
    Queue(kCommandUnregisterAll);
}

// Every queued command carries the stored user ID and PIN in textC and textD; textA holds the
// optional text, and textB stays empty.
void CSIPClient::Queue(int type, int value, const std::string& text) {
    auto item = std::make_unique<ActionItem>();
    item->type = type;
    item->value = value;
    item->textA = text;
    item->textC = userId_;
    item->textD = pin_;
    engine_->QueueCommand(std::move(item));
}

}  // namespace orvane::sip
