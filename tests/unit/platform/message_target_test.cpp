/*
 * Checks post() against a RecordingTarget: a null target is ignored, messages from another thread
 * keep their order, and waitFor and take give up after their timeouts when nothing suitable is
 * queued.
 */
#include "platform/message_target.h"

#include <gtest/gtest.h>

#include <thread>

using namespace orvane::platform;
using namespace std::chrono_literals;

TEST(MessageTarget, PostingToNoTargetIsHarmless) {
    post(nullptr, WM_USER + 1, 2, 3);
}

TEST(MessageTarget, MessagesFromAnotherThreadArriveInOrder) {
    RecordingTarget target;
    std::thread poster([&] {
        for (int i = 0; i < 100; ++i) {
            post(&target, WM_USER + 1, static_cast<WPARAM>(i), -i);
        }
        post(&target, WM_USER + 5);
    });
    // WM_USER + 5 is posted last, so once it arrives the 100 numbered messages are already
    // recorded ahead of it.
    ASSERT_TRUE(target.waitFor(WM_USER + 5, 5s).has_value());
    poster.join();
    auto messages = target.messages();
    ASSERT_EQ(messages.size(), 101u);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(messages[i].wParam, static_cast<WPARAM>(i));
        EXPECT_EQ(messages[i].lParam, -i);
    }
}

TEST(MessageTarget, WaitForTimesOutWhenNothingArrives) {
    RecordingTarget target;
    post(&target, WM_USER + 2);
    EXPECT_FALSE(target.waitFor(WM_USER + 3, 20ms).has_value());
    // The earlier wait did not consume WM_USER + 2, so take still returns it, and a second take
    // finds the queue empty.
    auto first = target.take(20ms);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->msg, WM_USER + 2);
    EXPECT_FALSE(target.take(20ms).has_value());
}
