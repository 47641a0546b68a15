/*
 * Implements the console phone. Typed commands run under clientMutex_ against one SIP client
 * created on first start, while engine messages posted from another thread are queued in events_
 * and handled one at a time on eventThread_. The login answer comes back as a posted message, and
 * handling it starts the client and registers the provisioned number from inside that locked
 * handler, which is why StartLocked exists beside Start. Shutdown unregisters, destroys the client
 * outside the lock, then drains and joins the event thread; the destructor runs it again,
 * harmlessly.
 */
#include "console/phone_console.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <optional>

#include "app/language_setting.h"
#include "app/load_reg.h"
#include "app/proxy_list.h"
#include "app/settings_store.h"
#include "console/one_shot_commands.h"
#include "console/skin_files.h"
#include "media/codec_table.h"
#include "mediaengine/mediaengine.h"
#include "platform/folders.h"
#include "services/service_messages.h"
#include "sip/window_messages.h"
#include "skin/language_file.h"
#include "ui/core/engine_settings.h"

namespace orvane::console {
namespace {

// The pause between the final unregister and destroying the client in Shutdown; it is only taken
// when a client existed.
constexpr auto kUnregisterGrace = std::chrono::milliseconds(500);

std::string Join(const std::vector<std::string>& args) {
    std::string text;
    for (const auto& arg : args) {
        // Puts single spaces between items and none at the ends: {"100","200"} becomes "100 200".
        text += (text.empty() ? "" : " ") + arg;
    }
    return text;
}

bool ParseVolume(const std::string& text, int* value) {
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, *value);
    // Accepts exactly 0..255 as the whole text, the range the volume command advertises; "-1",
    // "256" and "12a" fail.
    return !text.empty() && error == std::errc() && stop == end && *value >= 0 && *value <= 255;
}

}  // namespace

// Members initialize in header declaration order. So settings_ and messageBoxes_ exist before
// login_ takes them, login_ exists before content_ asks for its session, and eventThread_,
// declared last, starts EventLoop only after everything it touches is built.
PhoneConsole::PhoneConsole(EventLog& log, PhoneOptions options, app::ClientSettings settings,
                           app::BrandingProfile profile, const platform::Folders& folders)
    : log_(log),
      options_(std::move(options)),
      profile_(std::move(profile)),
      settings_(std::move(settings)),
      login_(log, settings_, profile_, folders, this, messageBoxes_,
             [this](const std::string& user, const std::string& pin, const std::string& numbers) {
                 // Runs inside the login answer's handling, with the command lock held.
                 std::string error = StartLocked(user, pin);
                 // Registration follows only a successful start with a provisioned number; the
                 // number is kept so that a later bare register command reuses it.
                 if (error.empty() && !numbers.empty()) {
                     registrationNumber_ = numbers;
                     client_->Register(numbers);
                     registered_ = true;
                 }
                 return error;
             }),
      content_(log, settings_, profile_, login_.Session(), folders, this, messageBoxes_),
      eventThread_([this] { EventLoop(); }) {}

PhoneConsole::~PhoneConsole() {
    // Shutdown joins the event thread here before any member it uses is destroyed; after an
    // explicit Shutdown this second call finds nothing left to do.
    Shutdown();
}

sip::EngineConfig PhoneConsole::MakeConfig() const {
    // Stored settings come first; each option given for this run then overrides its field, and an
    // absent option keeps the stored value.
    sip::EngineConfig config = ui::EngineConfigFromSettings(settings_);
    if (options_.proxyHost) {
        config.proxyHost = *options_.proxyHost;
    }
    config.proxyPort = options_.proxyPort.value_or(config.proxyPort);
    config.localSipPort = options_.localPort.value_or(config.localSipPort);
    config.relayPort = options_.tunnelPort.value_or(config.relayPort);
    // The RTP range replaces the stored one only when both ends are set.
    if (options_.rtpLow && options_.rtpHigh) {
        config.rtpLowPort = *options_.rtpLow;
        config.rtpHighPort = *options_.rtpHigh;
    }
    if (options_.codecIndex) {
        // A codec chosen for this run is offered alone.
        const auto table = media::codecTable();
        const int codec = *options_.codecIndex;
        // The bounds check keeps the lookup inside the codec table; ParsePhoneOptions itself only
        // produces indexes 0..3.
        if (codec >= 0 && codec < static_cast<int>(table.size())) {
            config.codecPreferenceClass = table[static_cast<size_t>(codec)].preference_class;
        }
        config.onlySelectedCodec = true;
    }
    if (options_.stun) {
        // "off" disables STUN and leaves the stored host alone; any other value enables it with
        // that value as the host.
        config.stunEnabled = *options_.stun != "off";
        if (config.stunEnabled) {
            config.stunHost = *options_.stun;
        }
    }
    return config;
}

std::map<std::string, CommandHandler> PhoneConsole::Commands() {
    using Args = const std::vector<std::string>&;
    return {
        {"start", [this](Args args) { return Start(args); }},
        {"login", [this](Args args) { return Login(args); }},
        {"register", [this](Args args) { return Register(args); }},
        {"call",
         [this](Args args) {
             // The number goes through the profile's dial prefixes before dialing; any argument
             // count but one gives the usage text.
             return args.size() == 1 ? Dial(ApplyDialPrefixes(profile_, args[0]), false)
                                     : std::string("usage: call NUMBER");
         }},
        {"testcall",
         [this](Args args) {
             // A test call dials the fixed kTestCallNumber with the test flag set and does not go
             // through the dial prefixes.
             return args.empty() ? Dial(sip::kTestCallNumber, true)
                                 : std::string("usage: testcall");
         }},
        {"answer", [this](Args args) { return Simple(args, &sip::CSIPClient::Answer); }},
        {"reject", [this](Args args) { return Simple(args, &sip::CSIPClient::Reject); }},
        {"hangup", [this](Args args) { return Simple(args, &sip::CSIPClient::HangUp); }},
        {"unregister",
         [this](Args args) {
             const std::string error = Simple(args, &sip::CSIPClient::UnregisterAll);
             // registered_ is cleared only when the unregister actually ran, so Shutdown does not
             // unregister a second time.
             if (error.empty()) {
                 registered_ = false;
             }
             return error;
         }},
        {"dtmf",
         [this](Args args) -> std::string {
             std::lock_guard guard(clientMutex_);
             if (!client_) {
                 return "not started";
             }
             // A key that SendDtmf refuses yields the same usage text as a wrong argument count.
             if (args.size() != 1 || !client_->SendDtmf(args[0])) {
                 return "usage: dtmf KEY (0-9 * #)";
             }
             return {};
         }},
        {"volume", [this](Args args) { return Volume(args); }},
    };
}

std::string PhoneConsole::Start(const std::vector<std::string>& args) {
    if (args.size() != 2) {
        return "usage: start USER PIN";
    }
    std::lock_guard guard(clientMutex_);
    // Handlers return an empty string on success and the error text otherwise.
    return StartLocked(args[0], args[1]);
}

std::string PhoneConsole::StartLocked(const std::string& user, const std::string& pin) {
    const sip::EngineConfig config = MakeConfig();
    // The client is created once and kept across later start commands, so the local SIP port and
    // the control-socket choice come from the first start.
    if (!client_) {
        sip::ClientOptions client_options;
        client_options.controlSocket = options_.clickToCall;
        client_ = std::make_unique<sip::CSIPClient>(static_cast<uint16_t>(config.localSipPort),
                                                    this, messageBoxes_, client_options);
    }
    const int result = client_->Start(user, pin, config);
    // Result 2 is the only start result reported as an error; every other result goes on to set
    // the tunnel and counts as started.
    if (result == 2) {
        return "user, PIN and proxy host are needed";
    }
    client_->SetTunnel(config.tunnel);
    return {};
}

std::string PhoneConsole::Login(const std::vector<std::string>& args) {
    // With no arguments the stored credentials are reused. With two, they replace those in
    // settings_ before the checks, so a later login without arguments reuses them.
    if (args.size() != 0 && args.size() != 2) {
        return "usage: login [USER PIN]";
    }
    std::lock_guard guard(clientMutex_);
    if (args.size() == 2) {
        settings_.userId = args[0];
        settings_.pin = args[1];
    }
    if (settings_.userId.empty() || settings_.pin.empty()) {
        return "no stored credentials: give USER PIN";
    }
    if (profile_.xmlUrl.empty()) {
        return "the profile names no service address (xml_url)";
    }
    // The answer is handled later as WM_LOGIN_RESPONSE in Handle, which leads to the constructor's
    // lambda starting and registering the account.
    login_.SendLogin();
    return {};
}

std::string PhoneConsole::Register(const std::vector<std::string>& args) {
    std::lock_guard guard(clientMutex_);
    if (!client_) {
        return "not started";
    }
    // Without arguments, the number provisioned by the last login is reused; with them, all
    // arguments joined by spaces are registered.
    const std::string numbers = args.empty() ? registrationNumber_ : Join(args);
    if (numbers.empty()) {
        return "no registration number provisioned: give NUMBERS";
    }
    client_->Register(numbers);
    registered_ = true;
    return {};
}

std::string PhoneConsole::Dial(const std::string& number, bool testCall) {
    std::lock_guard guard(clientMutex_);
    if (!client_) {
        return "not started";
    }
    if (number.empty()) {
        return "empty number";
    }
    const int codec = options_.codecIndex.value_or(settings_.codec);
    // Result 0 is success and 4 means missing credentials; every other result is reported as
    // refused.
    switch (client_->Call(number, codec, testCall)) {
        case 0:
            return {};
        case 4:
            return "no user ID or PIN";
        default:
            return "call refused";
    }
}

std::string PhoneConsole::Volume(const std::vector<std::string>& args) {
    int value = 0;
    // Arguments are validated before the lock is taken, so a malformed command returns without
    // waiting on clientMutex_.
    if (args.size() != 2 || (args[0] != "speaker" && args[0] != "mic") ||
        !ParseVolume(args[1], &value)) {
        return "usage: volume speaker|mic VALUE (0-255)";
    }
    std::lock_guard guard(clientMutex_);
    if (!client_) {
        return "not started";
    }
    if (args[0] == "speaker") {
        client_->SetSpeakerVolume(value);
    } else {
        client_->SetMicVolume(value);
    }
    return {};
}

std::string PhoneConsole::Simple(const std::vector<std::string>& args,
                                 void (sip::CSIPClient::*action)()) {
    // action is a no-argument CSIPClient member, such as &sip::CSIPClient::HangUp, called on the
    // current client under the lock.
    if (!args.empty()) {
        return "takes no arguments";
    }
    std::lock_guard guard(clientMutex_);
    if (!client_) {
        return "not started";
    }
    ((*client_).*action)();
    return {};
}

void PhoneConsole::post(uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam) {
    {
        // Called on the engine's posting thread; only eventsMutex_ is taken, so posting never
        // waits for clientMutex_.
        std::lock_guard guard(eventsMutex_);
        events_.push_back({msg, wParam, lParam});
    }
    eventsReady_.notify_one();
}

void PhoneConsole::EventLoop() {
    std::unique_lock lock(eventsMutex_);
    for (;;) {
        // The predicate guards against spurious wakeups; after stopEvents_ is set, queued messages
        // are still handled until the queue is empty.
        eventsReady_.wait(lock, [this] { return stopEvents_ || !events_.empty(); });
        if (events_.empty()) {
            return;  // stopping, and everything posted has been printed
        }
        const platform::PostedMessage message = events_.front();
        events_.pop_front();
        // The lock is released while handling so that post can keep queuing, and Handle never
        // takes clientMutex_ while eventsMutex_ is held.
        lock.unlock();
        Handle(message);
        lock.lock();
    }
}

void PhoneConsole::Handle(const platform::PostedMessage& message) {
    const char* name = sip::WindowMessageName(message.msg);
    // Every message is printed first, by name when known and otherwise as its offset from WM_USER.
    // For example, an unnamed WM_USER+7 with wParam 1 and lParam 0 prints "WM_USER+7 1 0".
    log_.print(std::string(name != nullptr
                               ? name
                               : "WM_USER+" + std::to_string(message.msg - platform::WM_USER)) +
               " " + std::to_string(static_cast<long>(message.wParam)) + " " +
               std::to_string(static_cast<long>(message.lParam)));
    std::lock_guard guard(clientMutex_);
    // The login answer is handled before the client check because login comes before any start;
    // the callback it triggers runs StartLocked with this lock held.
    if (message.msg == services::WM_LOGIN_RESPONSE) {
        login_.OnLoginResponse();
        return;
    }
    if (!client_) {
        return;
    }
    // Content messages go to content_, which is given a way to fetch the content list from the
    // client; a message it consumes ends handling here.
    if (content_.Handle(message, [this] { return client_->FetchContentList(); })) {
        return;
    }
    if (message.msg == sip::WM_SIP_EVENT && message.wParam == sip::kEventIncomingCall) {
        const sip::CallerInfo caller = client_->GetCallerInfo();
        log_.print("CALLER " + caller.displayName + "\t" + caller.callerNumber + "\t" +
                   caller.calledNumber);
        if (options_.autoAnswer) {
            client_->Answer();
        }
    } else if (message.msg == sip::WM_SIP_DTMF_RECEIVED) {
        log_.print("DTMF " + std::string(1, static_cast<char>(message.wParam)));
    } else if (message.msg == sip::WM_SIP_CONTROL_DATAGRAM) {
        const std::string text = client_->FetchControlText();
        log_.print("CONTROL " + text);
        // A control datagram dials its text only when the text is not empty and no call is in
        // progress, choosing the codec the same way Dial does.
        if (!text.empty() && !client_->engine().CallInProgress()) {
            client_->Call(ApplyDialPrefixes(profile_, text),
                          options_.codecIndex.value_or(settings_.codec), false);
        }
    }
}

void PhoneConsole::Shutdown() {
    {
        std::lock_guard guard(clientMutex_);
        // Unregistering happens only when a register command or the login callback succeeded and
        // no later unregister command cleared it.
        if (client_ && registered_) {
            client_->UnregisterAll();
            registered_ = false;
        }
    }
    std::unique_ptr<sip::CSIPClient> client;
    {
        std::lock_guard guard(clientMutex_);
        // The client is moved out under the lock and destroyed outside it. The event thread, which
        // takes clientMutex_ in Handle, is not held up by the destruction and finds client_ null
        // afterwards.
        client = std::move(client_);
    }
    if (client) {
        std::this_thread::sleep_for(kUnregisterGrace);
        client.reset();
    }
    {
        std::lock_guard guard(eventsMutex_);
        // It is set under eventsMutex_ so that the event thread's wait predicate cannot miss it.
        stopEvents_ = true;
    }
    eventsReady_.notify_one();
    // The thread is no longer joinable after a first Shutdown, so calling Shutdown again is
    // harmless.
    if (eventThread_.joinable()) {
        eventThread_.join();
    }
}

int runPhone(const std::vector<std::string>& args) {
    PhoneOptions options;
    if (const std::string error = ParsePhoneOptions(args, &options); !error.empty()) {
        return usageError(error);
    }
    // --echo implies the echo audio backend and auto-answer, so it cannot be combined with an
    // explicit --audio.
    if (options.echo) {
        // An echo line: every call is answered and what is heard is said back.
        if (options.audio) {
            return usageError("--echo and --audio exclude each other");
        }
        options.audio = "echo";
        options.autoAnswer = true;
    }
    // A nonzero result from TS_SetAudioBackend is reported as an unknown backend name.
    if (options.audio && TS_SetAudioBackend(options.audio->c_str()) != 0) {
        return usageError("unknown --audio backend: " + *options.audio);
    }
    const platform::Folders folders = platform::Folders::forThisProcess();
    auto key = app::CLoadReg::OpenSettingsKey(app::kSettingsKeyPath);
    if (!key) {
        std::fprintf(stderr, "orvane-console: the settings key cannot be opened\n");
        return 1;
    }
    // Held in an optional so that any unpacked skin files are deleted before the phone runs, as
    // soon as the profile and proxy list are read.
    std::optional<SkinFiles> skin_files(std::in_place, folders);
    // --profile replaces the profile file found in the skin.
    const app::BrandingProfile profile =
        app::LoadBrandingProfile(options.profileFile ? std::filesystem::path(*options.profileFile)
                                                     : skin_files->Find("skin.ini"));
    const app::ProxyList proxies =
        app::ProxyList::FromSkinFile(skin_files->Find("settings_skin.ini"));
    skin_files.reset();  // everything needed is read
    app::ClientSettings settings;
    app::LoadSettings(*key, app::SettingsContext{profile, proxies, app::ResolveFirstIPv4, {}},
                      settings);

    EventLog log;
    skin::LoadLanguageFile({folders.userSkinDir(), folders.installedSkinDir()},
                           app::LoadLanguageFileName(*key));
    PhoneConsole phone(log, options, settings, profile, folders);
    InteractiveSession session(log, phone.Commands());
    // The session calls Shutdown through this callback; the destructor's Shutdown afterwards has
    // nothing left to do.
    return session.run(std::cin, [&phone] { phone.Shutdown(); });
}

}  // namespace orvane::console
