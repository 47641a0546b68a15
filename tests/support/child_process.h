#pragma once
// Starting, waiting for and stopping helper programs in tests, always by PID and with bounded
// waits.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace orvane::test {

// Starts argv[0] (looked up in PATH) with standard output and error sent to output_file
// (/dev/null when empty), as the leader of a process group of its own so that stopping it also
// reaches the workers it forks (Kamailio does). Returns the PID, or -1.
inline pid_t SpawnProcess(const std::vector<std::string>& argv,
                          const std::string& output_file = {}) {
    std::vector<char*> args;
    for (const std::string& arg : argv) {
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string target = output_file.empty() ? "/dev/null" : output_file;
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, target.c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid = -1;
    const int error = posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? pid : -1;
}

// Waits for the process to end; after the timeout it is killed. Returns its exit code, or -1
// when it was killed or did not end normally.
inline int WaitProcess(pid_t pid, std::chrono::milliseconds timeout) {
    const auto give_up = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    while (true) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        if (done < 0) {
            return -1;
        }
        if (std::chrono::steady_clock::now() >= give_up) {
            ::kill(-pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Runs a command to its end (at most 20 seconds); its exit code or -1.
inline int RunCommand(const std::vector<std::string>& argv, const std::string& output_file = {}) {
    const pid_t pid = SpawnProcess(argv, output_file);
    return pid < 0 ? -1 : WaitProcess(pid, std::chrono::seconds(20));
}

// Asks the process to end, then kills it if it has not ended within the grace time.
inline void StopProcess(pid_t pid, std::chrono::milliseconds grace = std::chrono::seconds(3)) {
    if (pid <= 0) {
        return;
    }
    ::kill(-pid, SIGTERM);
    WaitProcess(pid, grace);
    ::kill(-pid, SIGKILL);  // workers that outlived their leader
}

inline bool ProgramInPath(const std::string& name) {
    return RunCommand({"sh", "-c", "command -v " + name}) == 0;
}

}  // namespace orvane::test
