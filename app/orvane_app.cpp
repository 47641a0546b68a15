#include "app/orvane_app.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>

#include "app/app_registration.h"
#include "app/link_dial.h"
#include "pemba/call/component_client.h"
#include "platform/folders.h"

namespace orvane::app {

COrvaneApp::COrvaneApp(Environment environment)
    : env_(std::move(environment)), guard_(env_.lockFolder) {}

bool COrvaneApp::InitInstance(const std::string& command_line) {
    settingsKey_ = env_.openSettingsKey ? env_.openSettingsKey() : nullptr;
    uint32_t multiple = 0;
    if (!settingsKey_ || !settingsKey_->ReadDword("IsMultipleInstances", multiple)) {
        return false;
    }
    // A tel:/callto: link is for the copy that runs already, whether or not several may run;
    // so every copy takes the lock when it can, and only a refused one checks who holds it.
    const auto link_number = LinkNumberArgument(command_line);
    const bool another_running = guard_.IsAnotherInstanceRunning() == 1;
    if (another_running && link_number) {
        HandOver(*link_number);
        return false;
    }
    if (multiple == 0 && another_running) {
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
    RunMainWindow(link_number);
    return false;
}

void COrvaneApp::HandOver(const std::string& number) {
    const std::string error =
        env_.dialLink ? env_.dialLink(number) : pemba::CallThroughComponent(number);
    if (!error.empty()) {
        std::fprintf(stderr, "orvane: the running copy was not given %s: %s\n", number.c_str(),
                     error.c_str());
    }
}

void COrvaneApp::PrepareInstalledCopy() {
    if (env_.prepareInstalledCopy) {
        env_.prepareInstalledCopy();
        return;
    }
    // An installed copy sets up what a new user lacks. The click-to-call registration lives in
    // each user's own HKEY_CLASSES_ROOT, so it is made on the user's first run (and again when
    // it names a library that is gone).
    const platform::Folders folders = platform::Folders::forThisProcess();
    if (folders.portable()) {
        return;
    }
    // The windows unpack the skin and keep their files in the user's folders, which a new user
    // does not have yet.
    for (const auto& folder :
         {folders.userSkinDir(), folders.dataDir(), folders.appDataDir(), folders.tempDir()}) {
        if (!platform::ensurePrivateDirectory(folder)) {
            std::fprintf(stderr, "orvane: cannot create %s\n", folder.c_str());
        }
    }
    const std::string error = pemba::EnsureComponentRegistered(
        env_.classesRoot, pemba::DefaultComponentLibrary(folders.programDir()));
    if (!error.empty()) {
        std::fprintf(stderr, "orvane: click to call is not registered: %s\n", error.c_str());
    }
}

void COrvaneApp::RunMainWindow(const std::optional<std::string>& link_number) {
    PrepareInstalledCopy();
    std::unique_ptr<DeferredLinkDial> pending;
    if (link_number) {
        DeferredLinkDial::Config config;
        config.listening = env_.controlPortBound ? env_.controlPortBound : ControlPortBound;
        config.dial = [this, number = *link_number] { HandOver(number); };
        pending = std::make_unique<DeferredLinkDial>(std::move(config));
    }
    if (env_.runMainWindow) {
        env_.runMainWindow(settings_);
    }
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
