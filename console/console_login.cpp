/*
 * Adapts the login service to the console. The constructor builds the transfer object and a
 * CLoginService that gets session_ to fill and this object as both view and phone starter. Window
 * prompts become fixed answers: a refused login prints the last message and ends the program, an
 * upgrade offer goes on, and only the balance label is printed. After a provisioned login,
 * StartPhoneService passes the session's account user, PIN and registration number to start_phone.
 */
#include "console/console_login.h"

#include "services/login_provisioning.h"
#include "services/service_paths.h"

namespace orvane::console {
namespace {

// What the login dialog returns when the user ends the program: the console asks nobody.
constexpr int kLoginDialogEndProgram = 100;
// An upgrade offer goes on with the login; the console installs nothing.
constexpr int kUpgradeGoOn = 2;

}  // namespace

ConsoleLogin::ConsoleLogin(EventLog& log, app::ClientSettings& settings,
                           const app::BrandingProfile& profile, const platform::Folders& folders,
                           platform::MessageTarget* window, platform::MessageBoxService& boxes,
                           StartPhone start_phone)
    : log_(log), startPhone_(std::move(start_phone)) {
    // transfer_ is made first because the login context takes *transfer_.
    services::TransferConfig transfer;
    transfer.mainWindow = window;
    transfer.messageBox = &boxes;
    transfer.caFile = services::ServiceCaFile(profile.caFile, folders);
    transfer_ = std::make_unique<services::CAutoUpgrade>(transfer);
    login_ = std::make_unique<services::CLoginService>(
        services::CLoginService::Context{settings, profile, session_, *transfer_, window, *this,
                                         *this, services::ApplicationDataFolder(folders)});
}

std::string ConsoleLogin::RegistrationNumber() const {
    return services::SplitDidString(session_.didNumber).number;
}

void ConsoleLogin::SetLabelText(const std::string& label, const std::string& text) {
    if (label == "USER_BALANCE") {
        log_.print("BALANCE " + text);
    }
}

void ConsoleLogin::ShowMessage(const std::string& text, services::MessageIcon) {
    lastMessage_ = text;
}

int ConsoleLogin::ShowLoginDialog() {
    // With no message since the last refusal this prints "LOGIN failed refused"; clearing keeps
    // one refusal's reason from reaching the next.
    log_.print("LOGIN failed " + (lastMessage_.empty() ? std::string("refused") : lastMessage_));
    lastMessage_.clear();
    return kLoginDialogEndProgram;
}

int ConsoleLogin::ApplyUpgradeOffer(int, const std::string&) {
    return kUpgradeGoOn;
}

void ConsoleLogin::StartPhoneService() {
    const std::string error =
        startPhone_(session_.accountUser, session_.accountPin, RegistrationNumber());
    // An empty error text means success.
    log_.print(error.empty() ? "LOGIN ok" : "LOGIN failed " + error);
}

void ConsoleLogin::SelectTunnelProfile(int) {}

}  // namespace orvane::console
