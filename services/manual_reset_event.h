#pragma once
// An event that stays signalled until it is reset, as the transfer record's done event.

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace orvane::services {

class ManualResetEvent final {
  public:
    void Set() {
        {
            std::lock_guard lock(mutex_);
            signalled_ = true;
        }
        changed_.notify_all();
    }
    void Reset() {
        std::lock_guard lock(mutex_);
        signalled_ = false;
    }
    bool IsSet() const {
        std::lock_guard lock(mutex_);
        return signalled_;
    }
    // True when the event was or became signalled within the timeout.
    bool WaitFor(std::chrono::milliseconds timeout) const {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [this] { return signalled_; });
    }

  private:
    mutable std::mutex mutex_;  // guards signalled_; set by workers, waited on by the owner
    mutable std::condition_variable changed_;
    bool signalled_ = false;
};

}  // namespace orvane::services
