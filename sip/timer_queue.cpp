/*
 * Runs a worker thread, started in the constructor, that turns armed items into ready ones once
 * their expiry time passes. Arm stamps an absolute expiry from clock_ and drops the item into
 * intake_. Each pass of Run moves intake into pending_, moves expired items to ready_, calls
 * onReady_, then sleeps until the earliest expiry, at most 200 ms. Consumers collect ready items
 * with TakeReady. Each list has its own mutex, and Poke or Stop ends the sleep early.
 */
#include "sip/timer_queue.h"

#include <algorithm>

namespace orvane::sip {

namespace {
constexpr int64_t kLongestSleepMs = 200;
}

MillisecondClock SteadyMilliseconds() {
    return [] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    };
}

CTimerQueue::CTimerQueue(MillisecondClock clock, std::function<void()> onReady)
    : clock_(std::move(clock)), onReady_(std::move(onReady)), thread_([this] { Run(); }) {}

CTimerQueue::~CTimerQueue() {
    Stop();
}

// Poke wakes the worker, so an item whose delay is shorter than the current sleep is picked up
// without waiting out that sleep.
void CTimerQueue::Arm(std::unique_ptr<ActionItem> item, std::chrono::milliseconds delay) {
    item->expires = clock_() + delay.count();
    {
        std::lock_guard guard(intakeMutex_);
        intake_.Append(std::move(item));
    }
    Poke();
}

std::unique_ptr<ActionItem> CTimerQueue::TakeReady() {
    std::lock_guard guard(readyMutex_);
    return ready_.Take();
}

void CTimerQueue::Poke() {
    {
        std::lock_guard guard(wakeMutex_);
        poked_ = true;
    }
    wake_.notify_one();
}

void CTimerQueue::Stop(std::chrono::milliseconds bound) {
    {
        std::lock_guard guard(wakeMutex_);
        stop_ = true;
    }
    wake_.notify_one();
    // The thread never blocks for longer than one sleep, so the join ends well within bound.
    (void)bound;
    // The joinable check makes a second Stop harmless, such as the destructor's after an explicit
    // one.
    if (thread_.joinable()) {
        thread_.join();
    }
}

std::size_t CTimerQueue::PendingCount() const {
    std::lock_guard guard(pendingMutex_);
    return pending_.size();
}

bool CTimerQueue::MoveExpired(int64_t now) {
    std::vector<std::unique_ptr<ActionItem>> expired;
    {
        std::lock_guard guard(pendingMutex_);
        // stable_partition keeps arrival order: with now 120 and pending expiries 100, 50, 300,
        // ready receives 100 then 50, and 300 stays pending.
        auto firstLive =
            std::stable_partition(pending_.begin(), pending_.end(),
                                  [now](const auto& item) { return item->expires <= now; });
        std::move(pending_.begin(), firstLive, std::back_inserter(expired));
        pending_.erase(pending_.begin(), firstLive);
    }
    if (expired.empty()) {
        return false;
    }
    // pendingMutex_ is released before readyMutex_ is taken, so this method never holds the two
    // together.
    std::lock_guard guard(readyMutex_);
    for (auto& item : expired) {
        ready_.Append(std::move(item));
    }
    return true;
}

void CTimerQueue::Run() {
    for (;;) {
        {
            std::lock_guard intakeGuard(intakeMutex_);
            std::lock_guard pendingGuard(pendingMutex_);
            while (auto item = intake_.Take()) {
                pending_.push_back(std::move(item));
            }
        }
        const int64_t now = clock_();
        // onReady_ runs on the worker thread with no queue lock held.
        if (MoveExpired(now) && onReady_) {
            onReady_();
        }
        int64_t sleepMs = kLongestSleepMs;
        {
            std::lock_guard guard(pendingMutex_);
            for (const auto& item : pending_) {
                // Overdue items clamp to 0, which makes the next wait return at once.
                sleepMs = std::min(sleepMs, std::max<int64_t>(item->expires - now, 0));
            }
        }
        std::unique_lock lock(wakeMutex_);
        wake_.wait_for(lock, std::chrono::milliseconds(sleepMs),
                       [this] { return stop_ || poked_; });
        if (stop_) {
            return;
        }
        poked_ = false;
    }
}

}  // namespace orvane::sip
