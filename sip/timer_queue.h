#pragma once
// The engine's timers. Arming appends an item to the intake queue; the timer thread moves armed
// timers to its pending list (in arming order) and expired ones to the ready queue, which the
// engine's worker empties one item per cycle.
//
// Time is a monotonic clock in milliseconds, so a retransmission armed for 2 seconds is sent 2
// seconds later and not up to a second early or late as with whole seconds of wall-clock time;
// a change of the system clock moves no timer. The thread sleeps until the earliest pending
// expiry, at most 200 ms, and wakes at once for a newly armed timer.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "sip/data_action.h"

namespace orvane::sip {

// Timer types of the engine.
enum TimerType : int {
    kTimerRetransmit = 5,
    kTimerNoAnswer = 6,
    kTimerKeepAlive = 8,
    kTimerRegistrationCheck = 10,
    kTimerRefresh = 11,
    kTimerRemoveOldLeg = 12,
};

// Milliseconds of a monotonic clock.
using MillisecondClock = std::function<int64_t()>;
MillisecondClock SteadyMilliseconds();

class CTimerQueue final {
  public:
    // onReady runs on the timer thread each time timers become ready (the worker's wake-up).
    explicit CTimerQueue(MillisecondClock clock = SteadyMilliseconds(),
                         std::function<void()> onReady = {});
    ~CTimerQueue();
    CTimerQueue(const CTimerQueue&) = delete;
    CTimerQueue& operator=(const CTimerQueue&) = delete;

    // The item's type and texts say what the timer is for; its expiry is set here.
    void Arm(std::unique_ptr<ActionItem> item, std::chrono::milliseconds delay);
    // The oldest ready timer, or null.
    std::unique_ptr<ActionItem> TakeReady();
    // Makes the thread look at the clock now (tests that move their clock call it).
    void Poke();
    // Ends the thread; waits at most `bound` for it. Also run by the destructor.
    void Stop(std::chrono::milliseconds bound = std::chrono::milliseconds(2000));

    std::size_t PendingCount() const;

  private:
    void Run();
    bool MoveExpired(int64_t now);

    MillisecondClock clock_;
    std::function<void()> onReady_;

    std::mutex intakeMutex_;
    CDataAction intake_;
    mutable std::mutex readyMutex_;
    CDataAction ready_;

    // Owned by the timer thread; the mutex only lets PendingCount look.
    mutable std::mutex pendingMutex_;
    std::vector<std::unique_ptr<ActionItem>> pending_;

    std::mutex wakeMutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    bool poked_ = false;
    std::thread thread_;
};

}  // namespace orvane::sip
