#pragma once
// The phone behind interactive mode: the commands of the table, and the window side of the SIP
// engine. Engine messages arrive on the worker thread; they are queued and handled on the
// console's own event thread (as a window handles posted messages on its thread), which prints
// the event line and runs what follows it (caller line, auto-answer, control datagram dial).

#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "app/branding_profile.h"
#include "app/client_settings.h"
#include "console/console_content.h"
#include "console/console_login.h"
#include "console/event_log.h"
#include "console/interactive_session.h"
#include "console/phone_options.h"
#include "platform/message_box.h"
#include "platform/message_target.h"
#include "sip/sip_client.h"

namespace orvane::console {

class PhoneConsole final : public platform::MessageTarget {
  public:
    PhoneConsole(EventLog& log, PhoneOptions options, app::ClientSettings settings,
                 app::BrandingProfile profile, const platform::Folders& folders);
    ~PhoneConsole() override;

    void post(uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam) override;
    std::map<std::string, CommandHandler> Commands();
    // Unregisters when registered, then stops the engine and the event thread.
    void Shutdown();

    // The engine configuration from the settings and this run's options.
    sip::EngineConfig MakeConfig() const;

  private:
    std::string Start(const std::vector<std::string>& args);
    // Starts the client for the account (the command lock held); returns an error text.
    std::string StartLocked(const std::string& user, const std::string& pin);
    std::string Login(const std::vector<std::string>& args);
    std::string Register(const std::vector<std::string>& args);
    std::string Dial(const std::string& number, bool testCall);
    std::string Volume(const std::vector<std::string>& args);
    std::string Simple(const std::vector<std::string>& args, void (sip::CSIPClient::*action)());
    void EventLoop();
    void Handle(const platform::PostedMessage& message);

    EventLog& log_;
    const PhoneOptions options_;
    const app::BrandingProfile profile_;
    platform::StderrMessageBox messageBoxes_;

    std::mutex clientMutex_;        // commands and the event thread share the client and settings
    app::ClientSettings settings_;  // the login provisions it
    std::unique_ptr<sip::CSIPClient> client_;
    bool registered_ = false;
    std::string registrationNumber_;  // provisioned by the login
    ConsoleLogin login_;
    ConsoleContent content_;

    std::mutex eventsMutex_;
    std::condition_variable eventsReady_;
    std::deque<platform::PostedMessage> events_;
    bool stopEvents_ = false;
    std::thread eventThread_;
};

// Interactive mode with the phone: settings from the registry, options over them.
int runPhone(const std::vector<std::string>& args);

}  // namespace orvane::console
