#pragma once
// One connection to the PulseAudio server with its mainloop thread, shared by the streams open
// at the same time: the capture and playback of a call cost one thread and one socket, and the
// thread ends when the last stream closes.

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "mediaengine/pulse_library.h"

namespace orvane::mediaengine {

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

  private:
    static void onStateChange(pa_context* context, void* self);

    const PulseLibrary& pa_;
    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    std::mutex mutex_;  // guards state_ between the mainloop thread and open()
    std::condition_variable state_changed_;
    pa_context_state_t state_ = PA_CONTEXT_CONNECTING;
};

}  // namespace orvane::mediaengine
