#pragma once
// The console's output: every event becomes one line on stdout, and `wait` blocks until a line
// with a given start has been printed since the previous wait.

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace orvane::console {

class EventLog final {
  public:
    explicit EventLog(std::FILE* out = stdout) : out_(out) {}

    // Prints the line (a newline is added) and remembers it for waits. Any thread.
    void print(const std::string& line);
    // Blocks until a line starting with `prefix` has been printed after the line the previous
    // wait matched; true when found, false after the timeout.
    bool waitFor(const std::string& prefix, std::chrono::milliseconds timeout);

  private:
    std::FILE* out_;
    std::mutex mutex_;  // guards lines_ and waitMark_; printers are engine and main threads
    std::condition_variable printed_;
    std::vector<std::string> lines_;
    size_t waitMark_ = 0;
};

}  // namespace orvane::console
