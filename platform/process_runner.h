#pragma once
// Starting other programs (the upgrade program, the ring-tone converter) without a window:
// standard input and output go to /dev/null, waits are bounded and a program that overstays
// is killed.

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace orvane::platform {

struct ProcessOutcome {
    bool started = false;
    bool timedOut = false;  // killed after the wait ran out
    int exitCode = -1;      // -1 when it did not exit normally
    std::string error;      // why it could not be started
};

class ProcessRunner {
  public:
    virtual ~ProcessRunner() = default;
    // Runs argv[0] (a path) with argv and waits at most timeout, calling tick at every step.
    virtual ProcessOutcome Run(const std::vector<std::string>& argv,
                               std::chrono::milliseconds timeout,
                               const std::function<void()>& tick = {}) = 0;
    // Starts argv[0] and leaves it running (it outlives us).
    virtual ProcessOutcome Start(const std::vector<std::string>& argv) = 0;
};

class PosixProcessRunner final : public ProcessRunner {
  public:
    explicit PosixProcessRunner(std::chrono::milliseconds step = std::chrono::milliseconds(50))
        : step_(step) {}
    ProcessOutcome Run(const std::vector<std::string>& argv, std::chrono::milliseconds timeout,
                       const std::function<void()>& tick = {}) override;
    ProcessOutcome Start(const std::vector<std::string>& argv) override;

  private:
    const std::chrono::milliseconds step_;
};

}  // namespace orvane::platform
