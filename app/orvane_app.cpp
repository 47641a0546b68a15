#include "app/orvane_app.h"

#include <sys/socket.h>
#include <unistd.h>

#include "app/app_registration.h"

namespace orvane::app {

COrvaneApp::COrvaneApp(Environment environment)
    : env_(std::move(environment)), guard_(env_.lockFolder) {}

bool COrvaneApp::InitInstance(const std::string& command_line) {
    settingsKey_ = env_.openSettingsKey ? env_.openSettingsKey() : nullptr;
    uint32_t multiple = 0;
    if (!settingsKey_ || !settingsKey_->ReadDword("IsMultipleInstances", multiple)) {
        return false;
    }
    if (multiple == 0 && guard_.IsAnotherInstanceRunning() == 1) {
        env_.messageBoxes.show({"Error", "The Application is already running...\nPress Ok to exit",
                                platform::MessageBoxIcon::Error});
        return false;
    }
    if (SetUpModule(command_line) == 0) {
        return false;
    }
    if (WantsAutomation(command_line)) {
        return true;
    }
    if (env_.socketsUsable && !env_.socketsUsable()) {
        env_.messageBoxes.show({"Error", "Error E101. Please contact customer service",
                                platform::MessageBoxIcon::Warning});
        return false;
    }
    if (env_.runMainWindow) {
        env_.runMainWindow(settings_);
    }
    return false;
}

int COrvaneApp::SetUpModule(const std::string& command_line) {
    moduleInitialised_ = true;
    switch (FindServerSwitch(command_line)) {
        case ServerSwitch::kUnregister:
            UnregisterAppId(env_.classesRoot);
            moduleInitialised_ = false;
            return 0;
        case ServerSwitch::kRegister:
            RegisterAppId(env_.classesRoot);
            moduleInitialised_ = false;
            return 0;
        case ServerSwitch::kNone:
            return 1;
    }
    return 1;
}

int COrvaneApp::ExitInstance() {
    moduleInitialised_ = false;
    return 0;
}

bool SocketsUsable() {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    ::close(fd);
    return true;
}

}  // namespace orvane::app
