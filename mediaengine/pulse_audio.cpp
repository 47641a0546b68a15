/*
 * Lists and opens PulseAudio devices. Queries go through PulseQuery, a short-lived connection on
 * its own non-threaded mainloop that the calling thread runs itself, with at most two seconds for
 * each step. devices() runs three operations on one query, whose callbacks fill a DeviceListing,
 * and marks defaults once all three have finished. Streams share one threaded PulseConnection
 * instead, which openCapture and openPlayback get through connection().
 */
#include "mediaengine/pulse_audio.h"

#include <chrono>
#include <thread>

#include "mediaengine/pulse_connection.h"
#include "mediaengine/pulse_library.h"
#include "mediaengine/pulse_stream.h"

namespace orvane::mediaengine {
namespace {

constexpr auto kServerTimeout = std::chrono::seconds(2);
constexpr const char* kAppName = "Orvane";

// A short-lived connection that answers queries synchronously, never blocking past a deadline.
class PulseQuery final {
  public:
    explicit PulseQuery(const PulseLibrary& pa) : pa_(pa), loop_(pa.mainloop_new()) {
        context_ = pa_.context_new(pa_.mainloop_get_api(loop_), kAppName);
        // PA_CONTEXT_NOAUTOSPAWN starts no server. On a failure here ready_ stays false, and the
        // destructor still frees the loop.
        if (context_ == nullptr ||
            pa_.context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
            return;
        }
        // runUntil also stops when the context fails, so the state is checked again: only READY
        // counts as ready.
        ready_ = runUntil([this] {
                     const auto state = pa_.context_get_state(context_);
                     return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
                 }) &&
                 pa_.context_get_state(context_) == PA_CONTEXT_READY;
    }
    ~PulseQuery() {
        if (context_ != nullptr) {
            pa_.context_disconnect(context_);
            pa_.context_unref(context_);
        }
        pa_.mainloop_free(loop_);
    }
    PulseQuery(const PulseQuery&) = delete;
    PulseQuery& operator=(const PulseQuery&) = delete;

    bool ready() const { return ready_; }
    pa_context* context() const { return context_; }

    // Runs the loop until the operation finishes; false on timeout.
    bool finish(pa_operation* op) {
        if (op == nullptr) {
            return false;
        }
        const bool done =
            runUntil([this, op] { return pa_.operation_get_state(op) != PA_OPERATION_RUNNING; });
        // A timed-out operation is cancelled so that its callback cannot run during a later finish
        // on the same loop and write into a listing that is gone.
        if (!done) {
            pa_.operation_cancel(op);
        }
        pa_.operation_unref(op);
        return done;
    }

  private:
    template <typename Done>
    bool runUntil(Done done) {
        const auto deadline = std::chrono::steady_clock::now() + kServerTimeout;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            // Blocks in poll for at most 10 ms at a time.
            pa_.mainloop_prepare(loop_, 10000);
            pa_.mainloop_poll(loop_);
            pa_.mainloop_dispatch(loop_);
        }
        return true;
    }

    const PulseLibrary& pa_;
    pa_mainloop* loop_;
    pa_context* context_ = nullptr;
    bool ready_ = false;
};

struct DeviceListing {
    std::vector<AudioDeviceInfo> devices;
    std::string default_sink;
    std::string default_source;
};

void onSink(pa_context*, const pa_sink_info* info, int eol, void* data) {
    // List callbacks run once for each entry and once more with eol set; that last call adds
    // nothing.
    if (eol != 0 || info == nullptr) {
        return;
    }
    auto* listing = static_cast<DeviceListing*>(data);
    listing->devices.push_back(
        {info->name, info->description ? info->description : info->name, false, false});
}

void onSource(pa_context*, const pa_source_info* info, int eol, void* data) {
    // Sources that are monitors of a sink, recording what it plays, are skipped.
    if (eol != 0 || info == nullptr || info->monitor_of_sink != PA_INVALID_INDEX) {
        return;
    }
    auto* listing = static_cast<DeviceListing*>(data);
    listing->devices.push_back(
        {info->name, info->description ? info->description : info->name, true, false});
}

void onServer(pa_context*, const pa_server_info* info, void* data) {
    auto* listing = static_cast<DeviceListing*>(data);
    if (info != nullptr) {
        listing->default_sink = info->default_sink_name ? info->default_sink_name : "";
        listing->default_source = info->default_source_name ? info->default_source_name : "";
    }
}

const PulseLibrary* Library(std::string* error) {
    const PulseLibrary* pa = PulseLibrary::get();
    // error is filled only when the caller passes one.
    if (pa == nullptr && error != nullptr) {
        *error = "the PulseAudio client library cannot be loaded";
    }
    return pa;
}

}  // namespace

bool PulseAudioBackend::serverRunning() {
    const PulseLibrary* pa = PulseLibrary::get();
    // The temporary query connects, reports whether it became ready, and disconnects at once.
    return pa != nullptr && PulseQuery(*pa).ready();
}

std::vector<AudioDeviceInfo> PulseAudioBackend::devices() {
    const PulseLibrary* pa = PulseLibrary::get();
    if (pa == nullptr) {
        return {};
    }
    PulseQuery query(*pa);
    if (!query.ready()) {
        return {};
    }
    DeviceListing listing;
    // Each finish waits for its own operation, so the defaults are known before they are compared
    // below. A timed-out operation just leaves its part out.
    query.finish(pa->context_get_server_info(query.context(), onServer, &listing));
    query.finish(pa->context_get_sink_info_list(query.context(), onSink, &listing));
    query.finish(pa->context_get_source_info_list(query.context(), onSource, &listing));
    for (auto& device : listing.devices) {
        // Inputs are compared only with the default source and outputs only with the default sink.
        device.is_default =
            device.name == (device.is_input ? listing.default_source : listing.default_sink);
    }
    return listing.devices;
}

std::shared_ptr<PulseConnection> PulseAudioBackend::connection(std::string* error) {
    const PulseLibrary* pa = Library(error);
    if (pa == nullptr) {
        return nullptr;
    }
    // The lock makes streams opened at the same time share one connection instead of each making
    // its own.
    std::lock_guard lock(mutex_);
    // connection_ is weak, so the connection closes once every stream has released it, and the
    // next open makes a new one. A failed open stores null and is tried again on the next call.
    auto shared = connection_.lock();
    if (!shared) {
        shared = PulseConnection::open(*pa, error);
        connection_ = shared;
    }
    return shared;
}

std::unique_ptr<AudioCapture> PulseAudioBackend::openCapture(const std::string& device,
                                                             const AudioFormat& format,
                                                             std::string* error) {
    auto shared = connection(error);
    // When there is no connection, error already holds the reason from Library or
    // PulseConnection::open.
    return shared ? openPulseCapture(std::move(shared), device, format, error) : nullptr;
}

std::unique_ptr<AudioPlayback> PulseAudioBackend::openPlayback(const std::string& device,
                                                               const AudioFormat& format,
                                                               std::string* error) {
    auto shared = connection(error);
    return shared ? openPulsePlayback(std::move(shared), device, format, error) : nullptr;
}

}  // namespace orvane::mediaengine
