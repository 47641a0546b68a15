/*
 * Drives COrvaneApp::InitInstance through an Environment of fakes: a settings key in a temporary
 * registry file, a classes-root file, a recorded message box, and callbacks that count main-window
 * runs and collect dialled numbers. The cases cover the single-instance lock in the lock folder,
 * the IsMultipleInstances setting, the socket check, and the automation and registration switches.
 * They also cover handing a tel or callto link to a running copy, or to a fresh one once its
 * control port is bound. InitInstance returns true here only for the automation switches.
 */
#include "app/orvane_app.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/app_registration.h"
#include "settings_fixture.h"

namespace orvane::app {
namespace {

using platform::Hive;
using platform::RegistryStore;
using platform::RegValue;

class OrvaneAppTest : public ::testing::Test {
  protected:
    // Each test starts with a single allowed copy unless it sets otherwise.
    void SetUp() override { SetMultiple(0); }

    void SetMultiple(std::optional<uint32_t> value) {
        auto key = settings_.open();
        ASSERT_TRUE(key);
        if (value) {
            key->WriteDword("IsMultipleInstances", *value);
        } else {
            // Removing the value, rather than writing 0, is its own case: the app then ends
            // silently.
            settings_.store().deleteValue(kSettingsKeyPath, "IsMultipleInstances");
        }
    }
    RegistryStore ClassesRoot() {
        return RegistryStore(Hive::ClassesRoot, settings_.dir() / "HKEY_CLASSES_ROOT.reg");
    }
    // controlPortBound returns true so a deferred dial need not wait for a real socket, and
    // prepareInstalledCopy does nothing.
    COrvaneApp::Environment Env(bool sockets = true) {
        return {.openSettingsKey = [this] { return settings_.open(); },
                .classesRoot = ClassesRoot(),
                .lockFolder = settings_.dir(),
                .messageBoxes = boxes_,
                .socketsUsable = [sockets] { return sockets; },
                .runMainWindow = [this](ClientSettings&) { ++windowsRun_; },
                .dialLink =
                    [this](const std::string& number) {
                        // dialLink can run while the main window callback is still waiting, so the
                        // list is guarded and waiters are woken.
                        std::lock_guard lock(dialledMutex_);
                        dialled_.push_back(number);
                        dialledChanged_.notify_all();
                        return std::string();
                    },
                .controlPortBound = [] { return true; },
                .prepareInstalledCopy = [] {}};
    }
    // Returns a copy taken under the lock, so the caller can compare it while a dial may still
    // append.
    std::vector<std::string> Dialled() {
        std::lock_guard lock(dialledMutex_);
        return dialled_;
    }

    test::SettingsKeyFixture settings_;
    platform::RecordingMessageBox boxes_;
    int windowsRun_ = 0;
    std::mutex dialledMutex_;
    std::condition_variable dialledChanged_;
    std::vector<std::string> dialled_;
};

TEST_F(OrvaneAppTest, FirstCopyRunsTheMainWindowAndEnds) {
    COrvaneApp app(Env());
    EXPECT_FALSE(app.InitInstance(""));
    EXPECT_EQ(windowsRun_, 1);
    EXPECT_TRUE(boxes_.shown().empty());
    // ModuleInitialised stays true after InitInstance returns and turns false only on
    // ExitInstance.
    EXPECT_TRUE(app.ModuleInitialised());
    app.ExitInstance();
    EXPECT_FALSE(app.ModuleInitialised());
}

// The lock is held as long as the first COrvaneApp lives, so the second and third starts each show
// the message and run no window.
TEST_F(OrvaneAppTest, SecondCopyShowsTheMessageAndEndsWhileTheFirstKeepsItsLock) {
    COrvaneApp first(Env());
    first.InitInstance("");
    COrvaneApp second(Env());
    EXPECT_FALSE(second.InitInstance(""));
    EXPECT_EQ(windowsRun_, 1);
    ASSERT_EQ(boxes_.shown().size(), 1u);
    EXPECT_EQ(boxes_.shown()[0].caption, "Error");
    EXPECT_EQ(boxes_.shown()[0].text, "The Application is already running...\nPress Ok to exit");
    // The first copy still holds the lock: a third start is refused as well.
    COrvaneApp third(Env());
    third.InitInstance("");
    EXPECT_EQ(boxes_.shown().size(), 2u);
}

TEST_F(OrvaneAppTest, SeveralCopiesRunWhenAllowed) {
    SetMultiple(1);
    COrvaneApp first(Env());
    first.InitInstance("");
    COrvaneApp second(Env());
    second.InitInstance("");
    EXPECT_EQ(windowsRun_, 2);
    EXPECT_TRUE(boxes_.shown().empty());
}

// Without the value the app runs no window and shows nothing.
TEST_F(OrvaneAppTest, MissingMultipleInstancesValueEndsSilently) {
    SetMultiple(std::nullopt);
    COrvaneApp app(Env());
    EXPECT_FALSE(app.InitInstance(""));
    EXPECT_EQ(windowsRun_, 0);
    EXPECT_TRUE(boxes_.shown().empty());
}

// When socketsUsable returns false, start-up ends with a warning box and no window.
TEST_F(OrvaneAppTest, UnusableSocketsShowE101AndEnd) {
    COrvaneApp app(Env(false));
    EXPECT_FALSE(app.InitInstance(""));
    EXPECT_EQ(windowsRun_, 0);
    ASSERT_EQ(boxes_.shown().size(), 1u);
    EXPECT_EQ(boxes_.shown()[0].text, "Error E101. Please contact customer service");
    EXPECT_EQ(boxes_.shown()[0].icon, platform::MessageBoxIcon::Warning);
}

// Both switch spellings return true without running a window.
TEST_F(OrvaneAppTest, AutomationSwitchCreatesNoWindow) {
    SetMultiple(1);
    COrvaneApp app(Env());
    EXPECT_TRUE(app.InitInstance("/Embedding"));
    EXPECT_TRUE(COrvaneApp(Env()).InitInstance("-automation"));
    EXPECT_EQ(windowsRun_, 0);
}

TEST_F(OrvaneAppTest, RegServerWritesTheAppIdEntriesAndUnregServerRemovesOnlyThem) {
    auto root = ClassesRoot();
    // An unrelated AppID key must survive unregistration.
    root.createKey("AppID\\{OTHER}");
    EXPECT_FALSE(COrvaneApp(Env()).InitInstance("/RegServer"));
    EXPECT_EQ(windowsRun_, 0);
    const std::string guid_key = std::string("AppID\\") + kAppIdGuid;
    EXPECT_EQ(root.queryValue(guid_key, ""), RegValue::string("Orvane"));
    EXPECT_EQ(root.queryValue("AppID\\Orvane.EXE", "AppID"), RegValue::string(kAppIdGuid));

    EXPECT_FALSE(COrvaneApp(Env()).InitInstance("-unregserver"));
    EXPECT_EQ(windowsRun_, 0);
    EXPECT_FALSE(root.keyExists(guid_key));
    EXPECT_FALSE(root.keyExists("AppID\\Orvane.EXE"));
    EXPECT_TRUE(root.keyExists("AppID\\{OTHER}"));
}

TEST_F(OrvaneAppTest, LinkForARunningCopyIsHandedOverWithoutWindowOrMessage) {
    COrvaneApp first(Env());
    first.InitInstance("");
    COrvaneApp second(Env());
    // The lock is taken, so the number goes to the running copy through dialLink and this copy
    // ends quietly.
    EXPECT_FALSE(second.InitInstance("tel:+1-800-555-0100"));
    EXPECT_EQ(windowsRun_, 1);
    EXPECT_TRUE(boxes_.shown().empty());
    EXPECT_EQ(Dialled(), std::vector<std::string>{"+18005550100"});
}

TEST_F(OrvaneAppTest, LinkGoesToTheRunningCopyEvenWhenSeveralMayRun) {
    SetMultiple(1);
    COrvaneApp first(Env());
    first.InitInstance("");
    EXPECT_FALSE(COrvaneApp(Env()).InitInstance("callto://4990099"));
    EXPECT_EQ(windowsRun_, 1);
    EXPECT_EQ(Dialled(), std::vector<std::string>{"4990099"});
}

TEST_F(OrvaneAppTest, LinkStartsTheSoftphoneWhichDialsItOnceItListens) {
    auto env = Env();
    // The window stays open until the number has been dialled (bounded).
    env.runMainWindow = [this](ClientSettings&) {
        ++windowsRun_;
        std::unique_lock lock(dialledMutex_);
        dialledChanged_.wait_for(lock, std::chrono::seconds(10),
                                 [this] { return !dialled_.empty(); });
    };
    COrvaneApp app(std::move(env));
    EXPECT_FALSE(app.InitInstance("tel:4990099"));
    EXPECT_EQ(windowsRun_, 1);
    EXPECT_EQ(Dialled(), std::vector<std::string>{"4990099"});
}

TEST_F(OrvaneAppTest, LinkIsDialledWhenTheControlPortIsBound) {
    auto env = Env();
    env.controlPortBound = nullptr;  // look at the system's sockets
    bool bound = false;
    // Binds 65123 after 300 ms, so the app must see the port in the system's socket table before
    // dialling; if the bind fails, the wait is cut to 1 s.
    env.runMainWindow = [this, &bound](ClientSettings&) {
        // The phone service starts: its control socket binds 127.0.0.1:65123.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(65123);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        std::unique_lock lock(dialledMutex_);
        dialledChanged_.wait_for(lock, std::chrono::seconds(bound ? 10 : 1),
                                 [this] { return !dialled_.empty(); });
        ::close(fd);
    };
    COrvaneApp app(std::move(env));
    EXPECT_FALSE(app.InitInstance("tel:4990099"));
    if (!bound) {
        // Another program owns the port: it may or may not have been dialled through it.
        GTEST_SKIP() << "port 65123 is taken";
    }
    EXPECT_EQ(Dialled(), std::vector<std::string>{"4990099"});
}

TEST_F(OrvaneAppTest, LinkIsDroppedWhenTheWindowClosesBeforeTheServiceListens) {
    auto env = Env();
    // The port never counts as bound and the window returns at once, so closing it drops the
    // pending link.
    env.controlPortBound = [] { return false; };
    COrvaneApp app(std::move(env));
    EXPECT_FALSE(app.InitInstance("tel:4990099"));
    EXPECT_EQ(windowsRun_, 1);
    EXPECT_TRUE(Dialled().empty());
}

TEST(ServerSwitchTest, SwitchMustTakeTheRestOfTheCommandLine) {
    struct Case {
        const char* line;
        ServerSwitch expected;
    } cases[] = {
        {"/RegServer", ServerSwitch::kRegister},
        {"-REGSERVER", ServerSwitch::kRegister},
        {"foo -unregserver", ServerSwitch::kUnregister},
        {"/RegServer extra", ServerSwitch::kNone},
        {"RegServer", ServerSwitch::kNone},
        {"", ServerSwitch::kNone},
        {"/Embedding", ServerSwitch::kNone},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FindServerSwitch(c.line), c.expected) << c.line;
    }
}

TEST(InstanceLockNameTest, IsThirtyFixedCharacters) {
    // Equal results on repeated calls show the name is fixed, not generated per call.
    EXPECT_EQ(InstanceLockName().size(), 30u);
    EXPECT_EQ(InstanceLockName(), InstanceLockName());
}

}  // namespace
}  // namespace orvane::app
