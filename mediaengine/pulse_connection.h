#pragma once
// One connection to the PulseAudio server with its mainloop thread, shared by the streams open
// at the same time: the capture and playback of a call cost one thread and one socket, and the
// thread ends when the last stream closes.

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "mediaengine/pulse_library.h"

namespace orvane::mediaengine {

// A playback stream that can hand queued audio to the server while the mainloop thread is
// awake anyway.
class PulsePlaybackFlush {
  public:
    virtual ~PulsePlaybackFlush() = default;
    // On the mainloop thread, holding its lock: this much more audio may go to the server.
    virtual void flushQueued(uint64_t microseconds) = 0;
};

class PulseConnection final {
  public:
    // Connects within a short deadline; null, with the reason in error, otherwise.
    static std::shared_ptr<PulseConnection> open(const PulseLibrary& pa, std::string* error);

    explicit PulseConnection(const PulseLibrary& pa) : pa_(pa) {}
    ~PulseConnection();
    PulseConnection(const PulseConnection&) = delete;
    PulseConnection& operator=(const PulseConnection&) = delete;

    const PulseLibrary& pa() const { return pa_; }
    pa_context* context() const { return context_; }
    // The text of the connection's last error.
    std::string lastError() const;

    // Streams are made, changed and freed only while holding the mainloop's lock.
    class Lock final {
      public:
        explicit Lock(const PulseConnection& connection) : connection_(connection) {
            connection_.pa_.threaded_mainloop_lock(connection_.loop_);
        }
        ~Lock() { connection_.pa_.threaded_mainloop_unlock(connection_.loop_); }
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

      private:
        const PulseConnection& connection_;
    };

    // Capture data wakes the mainloop thread once per fragment; the playback streams hand their
    // queued audio over in the same wake-up, as much as the fragment lasts, so the server never
    // has to wake us to ask for it. All three under the mainloop lock.
    void addPlayback(PulsePlaybackFlush* playback) { playbacks_.push_back(playback); }
    void removePlayback(PulsePlaybackFlush* playback) { std::erase(playbacks_, playback); }
    void onCaptured(uint64_t microseconds) {
        for (PulsePlaybackFlush* playback : playbacks_) {
            playback->flushQueued(microseconds);
        }
    }

  private:
    static void onStateChange(pa_context* context, void* self);

    const PulseLibrary& pa_;
    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    std::mutex mutex_;  // guards state_ between the mainloop thread and open()
    std::condition_variable state_changed_;
    pa_context_state_t state_ = PA_CONTEXT_CONNECTING;
    std::vector<PulsePlaybackFlush*> playbacks_;  // under the mainloop lock
};

}  // namespace orvane::mediaengine
