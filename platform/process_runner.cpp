/*
 * Runs external programs through posix_spawn. Spawn builds the argument array, points the standard
 * streams at /dev/null and starts the child in a new session. Run then polls waitpid every step_,
 * calls tick between polls and kills the child with SIGKILL at the deadline. Start returns right
 * after spawning.
 */
#include "platform/process_runner.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

// The child inherits the current environment through this.
extern char** environ;

namespace orvane::platform {
namespace {

// Spawns argv with standard streams on /dev/null, in its own session so that a program that
// lives on is not tied to our terminal.
ProcessOutcome Spawn(const std::vector<std::string>& argv, pid_t& pid) {
    ProcessOutcome outcome;
    if (argv.empty() || argv[0].empty()) {
        outcome.error = "no program";
        return outcome;
    }
    std::vector<char*> args;
    for (const auto& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    for (int fd = 0; fd <= 2; ++fd) {
        posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY,
                                         0);
    }
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    // posix_spawn does not search PATH, so argv[0] must be a path. A failure comes back as the
    // returned error number, not through errno.
    const int rc = posix_spawn(&pid, args[0], &actions, &attributes, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (rc != 0) {
        outcome.error = std::strerror(rc);
        return outcome;
    }
    outcome.started = true;
    return outcome;
}

void Collect(int status, ProcessOutcome& outcome) {
    // A child ended by a signal leaves exitCode at -1.
    outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

ProcessOutcome PosixProcessRunner::Run(const std::vector<std::string>& argv,
                                       std::chrono::milliseconds timeout,
                                       const std::function<void()>& tick) {
    pid_t pid = -1;
    ProcessOutcome outcome = Spawn(argv, pid);
    if (!outcome.started) {
        return outcome;
    }
    // The deadline is fixed before the first poll, so time spent in tick counts against the
    // timeout.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            Collect(status, outcome);
            return outcome;
        }
        // EINTR just retries on the next step. Other errors end the wait with started set but no
        // exit code.
        if (done < 0 && errno != EINTR) {
            outcome.error = std::strerror(errno);
            return outcome;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(pid, SIGKILL);
            // Reaps the killed child so it does not remain a zombie.
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            outcome.timedOut = true;
            return outcome;
        }
        if (tick) {
            tick();
        }
        std::this_thread::sleep_for(step_);
    }
}

ProcessOutcome PosixProcessRunner::Start(const std::vector<std::string>& argv) {
    pid_t pid = -1;
    ProcessOutcome outcome = Spawn(argv, pid);
    if (outcome.started) {
        // Reap it if it has already finished; otherwise it is collected when we exit.
        int status = 0;
        waitpid(pid, &status, WNOHANG);
    }
    return outcome;
}

}  // namespace orvane::platform
