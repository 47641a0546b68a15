#pragma once
// The single-instance guard: an exclusive advisory lock on a file named by a fixed 30-character
// text in the user's runtime folder. The lock is held until the process ends; the system drops
// it then, even after a crash, so a stale file never blocks the next start.
#include <filesystem>
#include <string>

namespace orvane::app {

// The same for every copy of the program.
std::string InstanceLockName();

// The folder holding the lock file: XDG_RUNTIME_DIR, else the temporary folder.
std::filesystem::path InstanceLockFolder();

class InstanceGuard final {
  public:
    explicit InstanceGuard(std::filesystem::path folder) : folder_(std::move(folder)) {}
    ~InstanceGuard();
    InstanceGuard(const InstanceGuard&) = delete;
    InstanceGuard& operator=(const InstanceGuard&) = delete;

    // 1 when another copy holds the lock (or the lock file may not be opened), else 0; the lock
    // taken here is kept for the life of this object.
    int IsAnotherInstanceRunning();

  private:
    std::filesystem::path folder_;
    int fd_ = -1;
};

}  // namespace orvane::app
