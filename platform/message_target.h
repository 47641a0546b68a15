#pragma once
// Posted window messages. Threads other than the GUI thread never touch a window: they post a
// message number (WM_USER + n, the names each subsystem declares) with two parameters to a
// target, and the target handles it later on its own thread.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

namespace orvane::platform {

inline constexpr uint32_t WM_USER = 0x0400;

using WPARAM = uintptr_t;
using LPARAM = intptr_t;

struct PostedMessage {
    uint32_t msg = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

class MessageTarget {
  public:
    virtual ~MessageTarget() = default;
    // Queues the message; never blocks on the receiver and may be called from any thread.
    virtual void post(uint32_t msg, WPARAM wParam, LPARAM lParam) = 0;
};

// Posting to no target is a no-op, as posting to a destroyed window is.
inline void post(MessageTarget* target, uint32_t msg, WPARAM wParam = 0, LPARAM lParam = 0) {
    if (target != nullptr) {
        target->post(msg, wParam, lParam);
    }
}

// Keeps every posted message in order; tests and the console read them back.
class RecordingTarget final : public MessageTarget {
  public:
    void post(uint32_t msg, WPARAM wParam, LPARAM lParam) override;

    std::vector<PostedMessage> messages() const;
    void clear();
    // Waits until a message with this number has been posted (counting earlier ones too);
    // returns the first such message, or nothing on timeout.
    std::optional<PostedMessage> waitFor(uint32_t msg, std::chrono::milliseconds timeout) const;
    // Removes and returns the oldest message, waiting at most the timeout.
    std::optional<PostedMessage> take(std::chrono::milliseconds timeout);

  private:
    mutable std::mutex mutex_;  // guards messages_; any thread posts, the reader waits
    mutable std::condition_variable posted_;
    std::vector<PostedMessage> messages_;
};

}  // namespace orvane::platform
