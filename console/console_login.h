#pragma once
// The console's side of the XML login: what the main window would show becomes event lines
// ("LOGIN ok", "LOGIN failed <reason>"), and a provisioned login starts the phone service.

#include <functional>
#include <memory>
#include <string>

#include "app/branding_profile.h"
#include "app/client_settings.h"
#include "console/event_log.h"
#include "platform/folders.h"
#include "platform/message_box.h"
#include "platform/message_target.h"
#include "services/auto_upgrade.h"
#include "services/login_service.h"
#include "services/service_view.h"

namespace orvane::console {

class ConsoleLogin final : public services::ServiceView, public services::PhoneServiceStarter {
  public:
    // Starts the phone for the account and registers the given numbers; returns an error text.
    using StartPhone = std::function<std::string(const std::string& user, const std::string& pin,
                                                 const std::string& numbers)>;

    ConsoleLogin(EventLog& log, app::ClientSettings& settings, const app::BrandingProfile& profile,
                 const platform::Folders& folders, platform::MessageTarget* window,
                 platform::MessageBoxService& boxes, StartPhone start_phone);

    // Sends the login for the settings' credentials; the answer arrives as WM_LOGIN_RESPONSE.
    void SendLogin() { login_->SendLogin(); }
    void OnLoginResponse() { login_->OnLoginResponse(); }
    // The first number of the login's DID_STRING, registered after the login.
    std::string RegistrationNumber() const;
    // The values the login answer set (content key, DID).
    const services::LoginSession& Session() const { return session_; }

    // services::ServiceView
    void SetLabelText(const std::string& label, const std::string& text) override;
    void SetSkinElementText(const std::string&, const std::string&) override {}
    void ShowMessage(const std::string& text, services::MessageIcon icon) override;
    int ShowLoginDialog() override;
    void ShowMainWindow(bool) override {}
    void SetBusy(bool) override {}
    void ClearStatusText() override {}
    void ClearLinks() override {}
    int ApplyUpgradeOffer(int type, const std::string& data) override;
    void LoadRecentNumbers() override {}
    void ReapplySettings() override {}
    void ShowPromotion(const std::string&, const std::string&, const std::string&) override {}
    void OpenAudioSettings() override {}

    // services::PhoneServiceStarter
    void StartPhoneService() override;
    void SelectTunnelProfile(int profile) override;

  private:
    EventLog& log_;
    StartPhone startPhone_;
    std::string lastMessage_;  // the reason shown with a refused login
    services::LoginSession session_;
    std::unique_ptr<services::CAutoUpgrade> transfer_;
    std::unique_ptr<services::CLoginService> login_;
};

}  // namespace orvane::console
