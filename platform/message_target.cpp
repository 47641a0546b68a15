/*
 * RecordingTarget's post appends under the mutex and wakes every waiter. waitFor blocks until a
 * matching number is present, and take pops the oldest message.
 */
#include "platform/message_target.h"

#include <algorithm>

namespace orvane::platform {

void RecordingTarget::post(uint32_t msg, WPARAM wParam, LPARAM lParam) {
    {
        std::lock_guard lock(mutex_);
        messages_.push_back({msg, wParam, lParam});
    }
    // Notified after the lock is released, so woken waiters do not immediately block on it.
    posted_.notify_all();
}

std::vector<PostedMessage> RecordingTarget::messages() const {
    std::lock_guard lock(mutex_);
    return messages_;
}

void RecordingTarget::clear() {
    std::lock_guard lock(mutex_);
    messages_.clear();
}

std::optional<PostedMessage> RecordingTarget::waitFor(uint32_t msg,
                                                      std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    std::optional<PostedMessage> found;
    // The predicate also runs before any waiting, so a message posted earlier is found at once;
    // the list is left untouched.
    posted_.wait_for(lock, timeout, [&] {
        auto it = std::find_if(messages_.begin(), messages_.end(),
                               [msg](const PostedMessage& m) { return m.msg == msg; });
        if (it != messages_.end()) {
            found = *it;
        }
        return found.has_value();
    });
    return found;
}

std::optional<PostedMessage> RecordingTarget::take(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    if (!posted_.wait_for(lock, timeout, [this] { return !messages_.empty(); })) {
        return std::nullopt;
    }
    PostedMessage first = messages_.front();
    messages_.erase(messages_.begin());
    return first;
}

}  // namespace orvane::platform
