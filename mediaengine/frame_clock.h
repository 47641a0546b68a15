#pragma once
// Paces a loop at a fixed period against the monotonic clock, sleeping to absolute deadlines so
// that time spent working does not drift the pace.

#include <chrono>
#include <ctime>

namespace orvane::mediaengine {

class FrameClock final {
  public:
    explicit FrameClock(std::chrono::nanoseconds period) : period_(period) { reset(); }

    void reset() { ::clock_gettime(CLOCK_MONOTONIC, &next_); }

    // Sleeps until the next period begins. After a long stall the clock restarts from now
    // instead of rushing through the missed periods.
    void waitNext() {
        advance();
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        const auto behind = toNs(now) - toNs(next_);
        if (behind > 10 * period_.count()) {
            next_ = now;
            return;
        }
        while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next_, nullptr) == EINTR) {
        }
    }

  private:
    static long long toNs(const timespec& t) { return t.tv_sec * 1000000000LL + t.tv_nsec; }
    void advance() {
        const long long next = toNs(next_) + period_.count();
        next_.tv_sec = time_t(next / 1000000000LL);
        next_.tv_nsec = long(next % 1000000000LL);
    }

    const std::chrono::nanoseconds period_;
    timespec next_{};
};

}  // namespace orvane::mediaengine
