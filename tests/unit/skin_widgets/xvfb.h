/*
 * Starts a virtual X server for tests on the first display number from 71 to 139 that has neither
 * a socket nor a lock file in /tmp, and stops it when the object is destroyed. The constructor
 * tries one free number after another through Start until one sets pid_. Start spawns the server
 * with its output sent to /dev/null, polls for the display socket, and keeps the child only if it
 * is still alive a moment after the socket appears. Stop asks the server to end, then forces it,
 * and always reaps it. Copies are deleted because two objects would stop the same PID.
 */
#pragma once
// An Xvfb server on a free display number for tests that need a real X server; stopped by PID.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

// Passed to posix_spawnp so the server inherits the test process's environment.
extern char** environ;

namespace orvane::test {

class XvfbServer {
  public:
    XvfbServer() {
        // The loop ends as soon as a Start succeeds and pid_ turns positive; if every number
        // fails, running() stays false and display() returns ":-1".
        for (int n = 71; n < 140 && pid_ <= 0; ++n) {
            if (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n)) ||
                std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock")) {
                continue;
            }
            Start(n);
        }
    }
    ~XvfbServer() { Stop(); }
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    bool running() const { return pid_ > 0; }
    std::string display() const { return ":" + std::to_string(display_); }

  private:
    void Start(int n) {
        const std::string display = ":" + std::to_string(n);
        std::vector<std::string> args = {"Xvfb", display,   "-wr", "-nolisten",
                                         "tcp",  "-screen", "0",   "1280x1024x24"};
        std::vector<char*> argv;
        for (std::string& a : args) {
            // Since C++17, data() on a non-const string gives a char*; args must outlive argv
            // until the spawn.
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = -1;
        const int rc = posix_spawnp(&pid, "Xvfb", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        // A failed spawn, for example with no Xvfb on PATH, leaves pid_ at -1, and the constructor
        // goes on to the next number.
        if (rc != 0) {
            return;
        }
        const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
        // Gives the socket up to about 100 × 100 ms = 10 s to appear.
        for (int i = 0; i < 100; ++i) {
            // An Xvfb that lost the display to another one exits; the socket is then theirs.
            if (waitpid(pid, nullptr, WNOHANG) == pid) {
                return;
            }
            if (std::filesystem::exists(socket)) {
                // The socket may belong to a rival server that won the display; the 200 ms pause
                // lets a losing child exit, so the check below catches it.
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                if (waitpid(pid, nullptr, WNOHANG) == pid) {
                    return;
                }
                pid_ = pid;
                display_ = n;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        // On timeout the child is killed and reaped, so no zombie is left behind.
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }

    void Stop() {
        if (pid_ <= 0) {
            return;
        }
        kill(pid_, SIGTERM);
        // Gives the server about 50 × 100 ms = 5 s to end after SIGTERM before it is killed.
        for (int i = 0; i < 50; ++i) {
            if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

    // A value of -1 means no server; running() and Stop both key on a positive value.
    pid_t pid_ = -1;
    int display_ = -1;
};

}  // namespace orvane::test
