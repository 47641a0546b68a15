#pragma once
// Reference counting for component objects, and the count of live objects and server locks of
// one component library that decides whether it may be unloaded.

#include <atomic>

#include "platform/com/com_types.h"

namespace orvane::platform::com {

class ModuleLock final {
  public:
    void lock() { count_.fetch_add(1, std::memory_order_relaxed); }
    void unlock() { count_.fetch_sub(1, std::memory_order_acq_rel); }
    // S_OK when nothing of the module is alive, else S_FALSE.
    HRESULT canUnloadNow() const {
        return count_.load(std::memory_order_acquire) == 0 ? S_OK : S_FALSE;
    }

  private:
    std::atomic<long> count_{0};
};

// Holds the module lock for as long as an object of the module lives.
class ModuleLockHolder final {
  public:
    explicit ModuleLockHolder(ModuleLock& module) : module_(module) { module_.lock(); }
    ~ModuleLockHolder() { module_.unlock(); }
    ModuleLockHolder(const ModuleLockHolder&) = delete;
    ModuleLockHolder& operator=(const ModuleLockHolder&) = delete;

  private:
    ModuleLock& module_;
};

// The reference count of one object; starts at zero, the creator's QueryInterface takes the first.
class RefCount final {
  public:
    ULONG add() { return count_.fetch_add(1, std::memory_order_relaxed) + 1; }
    // Returns the count left; the owner deletes itself at zero.
    ULONG release() { return count_.fetch_sub(1, std::memory_order_acq_rel) - 1; }

  private:
    std::atomic<ULONG> count_{0};
};

}  // namespace orvane::platform::com
