// The real program in a private environment: the second copy reports that the first is running
// and ends while the first goes on; and the program starts without the web engine mapped.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "app/instance_guard.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace orvane {
namespace {

using namespace std::chrono_literals;

// ORVANE_BINARY_DIR comes from the build; when nothing exists at this path, both tests skip
// instead of failing.
const std::string kProgram = std::string(ORVANE_BINARY_DIR) + "/bin/orvane";

// Sets the variables for the programs started here and puts the old values back afterwards.
class ScopedEnvironment {
  public:
    // Each call saves whatever the variable holds at that moment. Setting one name twice therefore
    // saves both the value from before and the first new value.
    void Set(const std::string& name, const std::string& value) {
        const char* old = std::getenv(name.c_str());
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        ::setenv(name.c_str(), value.c_str(), 1);
    }
    ~ScopedEnvironment() {
        // Values are restored newest first, so a name set twice ends at its value from before the
        // first Set. For example, with A unset, Set(A,x) then Set(A,y) saves (A,none),(A,x);
        // restoring sets A=x and then unsets A.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second) {
                ::setenv(it->first.c_str(), it->second->c_str(), 1);
            } else {
                ::unsetenv(it->first.c_str());
            }
        }
    }

  private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// A missing or unreadable file reads as an empty string, so the polls below just see no match yet.
std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// waitpid with WNOHANG returns 0 only for a child that has not ended yet. An ended child is reaped
// here, and every later call then gets -1 and also reports not running.
bool Running(pid_t pid) {
    int status = 0;
    return ::waitpid(pid, &status, WNOHANG) == 0;
}

// Polls every 50 ms until the condition holds or the limit passes, then checks once more so a
// condition that turns true during the last sleep still counts. A 20 s limit gives about 400
// checks.
template <typename Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds limit) {
    const auto give_up = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < give_up) {
        if (condition()) {
            return true;
        }
        std::this_thread::sleep_for(50ms);
    }
    return condition();
}

// Kills only the given PID, then reaps it within 5 s. A nonpositive PID, as returned by a failed
// spawn, is ignored.
void Stop(pid_t pid) {
    if (pid > 0) {
        ::kill(pid, SIGKILL);
        test::WaitProcess(pid, 5s);
    }
}

// The programs started here see only the user folders under `home`, and no display.
void IsolateUser(const std::filesystem::path& home, ScopedEnvironment& env) {
    for (const char* sub : {"config", "data", "cache", "runtime"}) {
        std::filesystem::create_directories(home / sub);
    }
    // The XDG base directory rules expect the runtime folder to be accessible by its owner alone
    // (0700).
    std::filesystem::permissions(home / "runtime", std::filesystem::perms::owner_all);
    env.Set("XDG_CONFIG_HOME", (home / "config").string());
    env.Set("XDG_DATA_HOME", (home / "data").string());
    env.Set("XDG_CACHE_HOME", (home / "cache").string());
    env.Set("XDG_RUNTIME_DIR", (home / "runtime").string());
    // Qt's offscreen platform lets the program create its windows without a display server.
    env.Set("QT_QPA_PLATFORM", "offscreen");
}

TEST(SecondInstanceTest, SecondCopyShowsTheMessageAndTheFirstKeepsRunning) {
    if (!std::filesystem::exists(kProgram)) {
        GTEST_SKIP() << "the program has not been built: " << kProgram;
    }
    test::TempDir home;
    ScopedEnvironment env;
    IsolateUser(home.path(), env);

    // The file is named by the same function the program uses and lives in the isolated runtime
    // folder. Its appearance is taken as the sign that the first copy holds the instance lock.
    const auto lock_file = home.path() / "runtime" / (app::InstanceLockName() + ".lock");
    const auto first_log = home.path() / "first.log";
    const auto second_log = home.path() / "second.log";
    const pid_t first = test::SpawnProcess({kProgram}, first_log.string());
    ASSERT_GT(first, 0);
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(lock_file); }, 20s))
        << ReadFile(first_log);
    // The lock is taken right after the file is opened.
    std::this_thread::sleep_for(300ms);
    ASSERT_TRUE(Running(first)) << ReadFile(first_log);

    const pid_t second = test::SpawnProcess({kProgram}, second_log.string());
    ASSERT_GT(second, 0);
    const bool told = WaitUntil(
        [&] {
            return ReadFile(second_log).find("The Application is already running...") !=
                   std::string::npos;
        },
        20s);
    // The second copy is killed whatever it printed, before any check, so it cannot outlive the
    // test.
    Stop(second);
    EXPECT_TRUE(told) << ReadFile(second_log);
    // The message alone does not pass: the output must also contain the word Error.
    EXPECT_NE(ReadFile(second_log).find("Error"), std::string::npos);
    EXPECT_TRUE(Running(first)) << ReadFile(first_log);
    Stop(first);
}

TEST(SecondInstanceTest, ProgramStartsWithoutTheWebEngineMapped) {
    if (!std::filesystem::exists(kProgram)) {
        GTEST_SKIP() << "the program has not been built: " << kProgram;
    }
    test::TempDir home;
    ScopedEnvironment env;
    IsolateUser(home.path(), env);

    const auto log = home.path() / "orvane.log";
    const pid_t program = test::SpawnProcess({kProgram}, log.string());
    ASSERT_GT(program, 0);
    // /proc/<pid>/maps lists every file mapped into the process, including each loaded shared
    // library.
    const auto maps = "/proc/" + std::to_string(program) + "/maps";
    // Started: the widgets library is in, and the window (with the login dialog) is up.
    const bool started =
        WaitUntil([&] { return ReadFile(maps).find("libQt6Widgets") != std::string::npos; }, 20s);
    // Extra time after the widgets library appears, so the window and login dialog come up and any
    // web engine they load would show in the maps.
    std::this_thread::sleep_for(1500ms);
    // The maps and the running state are read before the kill, since the maps file disappears once
    // the process is gone.
    const std::string mapped = ReadFile(maps);
    const bool running = Running(program);
    // Stopped before the asserts: a failing ASSERT returns from the test at once and would leave
    // the program running.
    Stop(program);
    ASSERT_TRUE(started) << ReadFile(log);
    ASSERT_TRUE(running) << ReadFile(log);
    EXPECT_EQ(mapped.find("WebEngine"), std::string::npos);
}

}  // namespace
}  // namespace orvane
