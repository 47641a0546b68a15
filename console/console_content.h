#pragma once
// The console's side of content notifications: a ring tone offered by the provider is fetched,
// converted and recorded as the main window would do it, and a text message is acknowledged.
// What the window would show becomes event lines: "NOTICE <line>|<line>", "RINGTONE <file>",
// "TEXT <content id>".

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/branding_profile.h"
#include "app/client_settings.h"
#include "console/event_log.h"
#include "platform/folders.h"
#include "platform/message_box.h"
#include "platform/message_target.h"
#include "platform/process_runner.h"
#include "services/auto_upgrade.h"
#include "services/content_service.h"
#include "services/content_view.h"
#include "services/login_session.h"

namespace orvane::console {

class ConsoleContent final : public services::ContentView, public services::RingToneStore {
  public:
    ConsoleContent(EventLog& log, const app::ClientSettings& settings,
                   const app::BrandingProfile& profile, const services::LoginSession& session,
                   const platform::Folders& folders, platform::MessageTarget* window,
                   platform::MessageBoxService& boxes);

    // Handles the content messages (engine notifications and their exchanges); false for others.
    // fetch_content_text empties the engine's content-list text and returns it.
    bool Handle(const platform::PostedMessage& message,
                const std::function<std::string()>& fetch_content_text);

    // services::ContentView
    void SetTrayTip(const std::string&) override {}
    void ShowNotification(const std::vector<std::string>& lines,
                          const services::NotificationTimes&) override;
    void KeepResponsive() override {}
    int RebuildRingToneLists(const std::string& new_tone) override;
    int StoredRingTone() override { return storedRingTone_; }
    void StoreRingTone(int index) override { storedRingTone_ = index; }

    // services::RingToneStore
    void AppendRingTone(const std::string& path) override;

  private:
    services::CContentService& Service();

    EventLog& log_;
    const app::ClientSettings& settings_;
    const app::BrandingProfile& profile_;
    const services::LoginSession& session_;
    const platform::Folders& folders_;
    platform::MessageTarget* window_;
    std::unique_ptr<services::CAutoUpgrade> transfer_;
    platform::PosixProcessRunner runner_;
    std::unique_ptr<services::CContentService> service_;
    int ringTones_ = 0;
    int storedRingTone_ = 0;
};

}  // namespace orvane::console
