/*
 * Tests for CTimerQueue driven by a fake millisecond clock. The fixture owns the clock value,
 * counts wake-up calls, arms ActionItem timers and advances the clock. Expiry is noticed by the
 * queue only after Poke, so AdvanceAndTake polls TakeReady for a bounded time before reporting
 * that nothing is ready.
 */
#include "sip/timer_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace orvane::sip {
namespace {

using namespace std::chrono_literals;

class TimerQueueTest : public ::testing::Test {
  protected:
    std::atomic<int64_t> now_{1000};
    std::atomic<int> wakeUps_{0};
    // The queue reads now_ as its clock and increments wakeUps_ through the second callback.
    CTimerQueue queue_{[this] { return now_.load(); }, [this] { ++wakeUps_; }};

    std::unique_ptr<ActionItem> Timer(int type, const std::string& text) {
        auto item = std::make_unique<ActionItem>();
        item->type = type;
        item->textA = text;
        return item;
    }

    // Moves the clock and waits (bounded) until the thread has looked at it.
    std::unique_ptr<ActionItem> AdvanceAndTake(int64_t ms) {
        now_ += ms;
        queue_.Poke();
        // 200 tries with 2 ms sleeps bound the wait to roughly 400 ms.
        for (int i = 0; i < 200; ++i) {
            if (auto item = queue_.TakeReady()) {
                return item;
            }
            std::this_thread::sleep_for(2ms);
        }
        return nullptr;
    }
};

TEST_F(TimerQueueTest, TimerBecomesReadyAtItsExpiryAndNotBefore) {
    // Armed at 1000 for 4000 ms, so it expires at 5000. At 4999 it is too early, and one more
    // millisecond makes it ready.
    queue_.Arm(Timer(kTimerRetransmit, "a"), 4000ms);
    EXPECT_EQ(AdvanceAndTake(3999), nullptr);
    auto ready = AdvanceAndTake(1);
    ASSERT_NE(ready, nullptr);
    EXPECT_EQ(ready->textA, "a");
    EXPECT_EQ(ready->expires, 5000);
    EXPECT_GE(wakeUps_.load(), 1);
}

TEST_F(TimerQueueTest, ExpiredTimersComeOutInArmingOrder) {
    queue_.Arm(Timer(kTimerRefresh, "late"), 2000ms);
    queue_.Arm(Timer(kTimerRefresh, "first"), 1000ms);
    queue_.Arm(Timer(kTimerRefresh, "second"), 1000ms);
    // At 6000 all three have expired, and they come out in arming order, not expiry order, so
    // "late" leads.
    auto one = AdvanceAndTake(5000);
    ASSERT_NE(one, nullptr);
    std::vector<std::string> order{one->textA};
    while (auto item = queue_.TakeReady()) {
        order.push_back(item->textA);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"late", "first", "second"}));
}

}  // namespace
}  // namespace orvane::sip
