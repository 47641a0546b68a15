/*
 * Keeps one PulseAudio context connected on a threaded mainloop for streams to share. open
 * connects it and blocks the caller on a condition variable for at most two seconds. The wait ends
 * when onStateChange, running on the mainloop thread, records a ready or a failed state. Any
 * failure returns null and drops the only reference, so the destructor tears down whatever was
 * already made.
 */
#include "mediaengine/pulse_connection.h"

#include <chrono>

namespace orvane::mediaengine {
namespace {

constexpr auto kConnectTimeout = std::chrono::seconds(2);
constexpr const char* kAppName = "Orvane";

}  // namespace

std::shared_ptr<PulseConnection> PulseConnection::open(const PulseLibrary& pa, std::string* error) {
    const auto fail = [error](const std::string& why) -> std::shared_ptr<PulseConnection> {
        if (error != nullptr) {
            *error = why;
        }
        return nullptr;
    };
    auto connection = std::make_shared<PulseConnection>(pa);
    connection->loop_ = pa.threaded_mainloop_new();
    if (connection->loop_ == nullptr) {
        return fail("the PulseAudio mainloop cannot be made");
    }
    pa.threaded_mainloop_set_name(connection->loop_, "orvane-pulse");
    connection->context_ =
        pa.context_new(pa.threaded_mainloop_get_api(connection->loop_), kAppName);
    if (connection->context_ == nullptr) {
        return fail("the PulseAudio context cannot be made");
    }
    // The callback gets a raw pointer; the destructor stops the thread and clears the callback
    // before the object goes away.
    pa.context_set_state_callback(connection->context_, onStateChange, connection.get());
    if (pa.context_connect(connection->context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0 ||
        pa.threaded_mainloop_start(connection->loop_) < 0) {
        return fail(connection->lastError());
    }
    std::unique_lock lock(connection->mutex_);
    // The wait ends on READY or on any failed state, and the predicate covers wakeups that come
    // early or were missed.
    const bool settled = connection->state_changed_.wait_for(lock, kConnectTimeout, [&connection] {
        return connection->state_ == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(connection->state_);
    });
    if (!settled) {
        return fail("the PulseAudio server does not answer");
    }
    if (connection->state_ != PA_CONTEXT_READY) {
        // mutex_ is released before lastError takes Lock, so this thread never holds the two at
        // once.
        lock.unlock();
        return fail(connection->lastError());
    }
    return connection;
}

PulseConnection::~PulseConnection() {
    if (loop_ == nullptr) {
        return;
    }
    // Once the thread has stopped nothing else touches the context.
    pa_.threaded_mainloop_stop(loop_);
    // After a failed open the context may not exist.
    if (context_ != nullptr) {
        pa_.context_set_state_callback(context_, nullptr, nullptr);
        pa_.context_disconnect(context_);
        pa_.context_unref(context_);
    }
    pa_.threaded_mainloop_free(loop_);
}

std::string PulseConnection::lastError() const {
    if (context_ == nullptr) {
        return "no PulseAudio connection";
    }
    Lock lock(*this);
    return pa_.strerror(pa_.context_errno(context_));
}

void PulseConnection::onStateChange(pa_context* context, void* self) {
    auto* connection = static_cast<PulseConnection*>(self);
    const pa_context_state_t state = connection->pa_.context_get_state(context);
    {
        std::lock_guard lock(connection->mutex_);
        connection->state_ = state;
    }
    // Waiters are woken after mutex_ is released, and they read state_ under it.
    connection->state_changed_.notify_all();
}

}  // namespace orvane::mediaengine
