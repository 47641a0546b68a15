#pragma once
// COrvaneApp: the application object. Start-up refuses a second copy unless several are allowed,
// handles the registration and automation switches, checks that sockets can be used and runs
// the main phone window; the program ends when that window returns.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/client_settings.h"
#include "app/instance_guard.h"
#include "app/load_reg.h"
#include "platform/message_box.h"
#include "platform/registry_store.h"

namespace orvane::app {

class COrvaneApp final {
  public:
    struct Environment {
        // Opens (creating when missing) the settings key; null when it cannot.
        std::function<std::unique_ptr<CLoadReg>()> openSettingsKey;
        platform::RegistryStore classesRoot;
        std::filesystem::path lockFolder;
        platform::MessageBoxService& messageBoxes;
        // The socket start-up check; false when the program cannot use sockets.
        std::function<bool()> socketsUsable;
        // Runs the main window modally with the settings record; returns when it has closed.
        std::function<void(ClientSettings&)> runMainWindow;
        // Makes the running softphone dial a link's number; returns an error text. Empty: through
        // the click-to-call component.
        std::function<std::string(const std::string& number)> dialLink = {};
        // Whether the phone service listens on the control port. Empty: ControlPortBound.
        std::function<bool()> controlPortBound = {};
        // Runs before the main window. Empty: an installed copy creates the user's folders and
        // registers its click-to-call component when no usable registration exists.
        std::function<void()> prepareInstalledCopy = {};
    };

    explicit COrvaneApp(Environment environment);

    // False in every case but automation: the program ends when it returns.
    bool InitInstance(const std::string& command_line);
    int ExitInstance();

    ClientSettings& Settings() { return settings_; }
    CLoadReg* SettingsKey() { return settingsKey_.get(); }
    bool ModuleInitialised() const { return moduleInitialised_; }

  private:
    // 1 to go on with start-up, 0 to end the program.
    int SetUpModule(const std::string& command_line);
    // Hands a link's number to the running copy.
    void HandOver(const std::string& number);
    void PrepareInstalledCopy();
    // Runs the main window; a link's number is dialled once the phone service listens.
    void RunMainWindow(const std::optional<std::string>& link_number);

    Environment env_;
    ClientSettings settings_;
    std::unique_ptr<CLoadReg> settingsKey_;
    InstanceGuard guard_;
    bool moduleInitialised_ = false;
};

// Creates a socket and closes it again: the socket start-up check of the program.
bool SocketsUsable();

}  // namespace orvane::app
