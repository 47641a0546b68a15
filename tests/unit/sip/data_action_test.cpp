/*
 * Checks CDataAction as a first-in, first-out queue that owns its ActionItems. Append drops null
 * items, Take returns the oldest item or null, and TakeFirst removes only the first item its
 * predicate accepts. The last test guards every call with a mutex held by the owner, two producers
 * and one consumer, and checks that nothing is lost and each producer's order is kept.
 */
#include "sip/data_action.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

namespace orvane::sip {
namespace {

std::unique_ptr<ActionItem> Item(int type, const std::string& text) {
    auto item = std::make_unique<ActionItem>();
    item->type = type;
    item->textA = text;
    return item;
}

TEST(CDataActionTest, TakesItemsInArrivalOrderAndNothingWhenEmpty) {
    CDataAction queue;
    EXPECT_EQ(queue.Take(), nullptr);
    queue.Append(Item(1, "first"));
    // A null item is dropped, so Size counts two.
    queue.Append(nullptr);
    queue.Append(Item(2, "second"));
    EXPECT_EQ(queue.Size(), 2u);
    EXPECT_EQ(queue.Take()->textA, "first");
    EXPECT_EQ(queue.Take()->textA, "second");
    EXPECT_TRUE(queue.Empty());
    EXPECT_EQ(queue.Take(), nullptr);
}

TEST(CDataActionTest, TakeFirstRemovesOnlyTheFirstAcceptedItem) {
    CDataAction queue;
    queue.Append(Item(5, "a"));
    queue.Append(Item(6, "b"));
    queue.Append(Item(6, "c"));
    // Only "b" is removed; "c", the other type-6 item, stays queued in its place.
    auto taken = queue.TakeFirst([](const ActionItem& item) { return item.type == 6; });
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->textA, "b");
    // No match returns null and leaves the queue as it was.
    EXPECT_EQ(queue.TakeFirst([](const ActionItem& item) { return item.type == 9; }), nullptr);
    EXPECT_EQ(queue.Take()->textA, "a");
    EXPECT_EQ(queue.Take()->textA, "c");
}

TEST(CDataActionTest, ProducersAndConsumerUnderTheOwnersLockLoseNothing) {
    // The queue is only touched under this mutex; the test does not rely on the queue locking
    // itself.
    std::mutex lock;
    CDataAction queue;
    constexpr int kPerProducer = 500;
    std::vector<std::thread> producers;
    for (int producer = 0; producer < 2; ++producer) {
        producers.emplace_back([&, producer] {
            for (int i = 0; i < kPerProducer; ++i) {
                std::lock_guard guard(lock);
                // The producer's index is stored as the type, so the consumer can track each
                // producer's own sequence.
                queue.Append(Item(producer, std::to_string(i)));
            }
        });
    }
    // The index each producer's next item must carry.
    std::vector<int> next(2, 0);
    int taken = 0;
    while (taken < 2 * kPerProducer) {
        std::unique_ptr<ActionItem> item;
        {
            std::lock_guard guard(lock);
            item = queue.Take();
        }
        // An empty queue is retried after a yield until all 1000 items are taken.
        if (item == nullptr) {
            std::this_thread::yield();
            continue;
        }
        EXPECT_EQ(item->textA, std::to_string(next[item->type]++));  // each producer's order kept
        ++taken;
    }
    for (auto& producer : producers) {
        producer.join();
    }
}

}  // namespace
}  // namespace orvane::sip
