#pragma once
// The login to the provider's service: the request, and the handling of its answer, which
// provisions the session and starts the phone service.

#include <filesystem>
#include <string>

#include "app/branding_profile.h"
#include "app/client_settings.h"
#include "platform/message_target.h"
#include "services/auto_upgrade.h"
#include "services/login_session.h"
#include "services/service_view.h"
#include "services/xml_stream.h"

namespace orvane::services {

class CLoginService final {
  public:
    struct Context {
        app::ClientSettings& settings;
        const app::BrandingProfile& profile;
        LoginSession& session;
        CAutoUpgrade& transfer;               // the main window's transfer component
        platform::MessageTarget* mainWindow;  // status, close and login-again messages
        ServiceView& view;
        PhoneServiceStarter& phoneService;
        std::filesystem::path appDataFolder;  // where "login.xml" is written
    };

    explicit CLoginService(Context context) : c_(context) {}

    // The login request envelope for the settings' user ID and PIN.
    std::string BuildLoginEnvelope() const;
    // Builds and starts the login exchange; without a service address tells the user and asks
    // the main window to show the login dialog again.
    void SendLogin();
    // Handler of the completion message WM_LOGIN_RESPONSE.
    void OnLoginResponse();
    // Handles a loaded login answer (the transfer succeeded), the login dialog included.
    void HandleResponse(const XmlStream& response);

    std::filesystem::path ResponseFile() const { return c_.appDataFolder / "login.xml"; }

  private:
    // Reads the response file; true when the user is to be asked to log in again.
    bool ReadResponse();
    // Applies a loaded answer; true when it was refused.
    bool ApplyResponse(const XmlStream& response);
    void Refuse(const XmlStream& response);
    void LoginAgain();
    bool Provision(const XmlStream& response);

    Context c_;
};

}  // namespace orvane::services
