/*
 * Fills a PulseLibrary table by looking up each PulseAudio client function by name in the shared
 * library at run time, and hands that table out through get(). The lookup runs once per process.
 * One missing symbol makes the whole table unavailable, so callers test get() for null before they
 * use any member.
 */
#include "mediaengine/pulse_library.h"

#include "platform/shared_library.h"

namespace orvane::mediaengine {
namespace {

// Fills the members in the order they are listed. The && chain stops at the first name that fails
// to resolve, which leaves the later members null, and the caller then throws the table away. Each
// member of PulseLibrary needs a matching line here, or it stays null in a table that is still
// handed out.
bool load(PulseLibrary* pa) {
    using platform::ResolveFunction;
    // The handle is neither stored nor closed here, so the library stays mapped while the resolved
    // function pointers are in use.
    void* pulse = platform::OpenSharedLibrary("libpulse.so.0");
    return ResolveFunction(pulse, "pa_mainloop_new", &pa->mainloop_new) &&
           ResolveFunction(pulse, "pa_mainloop_free", &pa->mainloop_free) &&
           ResolveFunction(pulse, "pa_mainloop_get_api", &pa->mainloop_get_api) &&
           ResolveFunction(pulse, "pa_mainloop_prepare", &pa->mainloop_prepare) &&
           ResolveFunction(pulse, "pa_mainloop_poll", &pa->mainloop_poll) &&
           ResolveFunction(pulse, "pa_mainloop_dispatch", &pa->mainloop_dispatch) &&
           ResolveFunction(pulse, "pa_threaded_mainloop_new", &pa->threaded_mainloop_new) &&
           ResolveFunction(pulse, "pa_threaded_mainloop_free", &pa->threaded_mainloop_free) &&
           ResolveFunction(pulse, "pa_threaded_mainloop_start", &pa->threaded_mainloop_start) &&
           ResolveFunction(pulse, "pa_threaded_mainloop_stop", &pa->threaded_mainloop_stop) &&
           ResolveFunction(pulse, "pa_threaded_mainloop_lock", &pa->threaded_mainloop_lock) &&
           ResolveFunction(pulse, "pa_threaded_mainloop_unlock", &pa->threaded_mainloop_unlock) &&
           ResolveFunction(pulse, "pa_threaded_mainloop_get_api", &pa->threaded_mainloop_get_api) &&
           ResolveFunction(pulse, "pa_threaded_mainloop_set_name",
                           &pa->threaded_mainloop_set_name) &&
           ResolveFunction(pulse, "pa_context_new", &pa->context_new) &&
           ResolveFunction(pulse, "pa_context_connect", &pa->context_connect) &&
           ResolveFunction(pulse, "pa_context_disconnect", &pa->context_disconnect) &&
           ResolveFunction(pulse, "pa_context_unref", &pa->context_unref) &&
           ResolveFunction(pulse, "pa_context_get_state", &pa->context_get_state) &&
           ResolveFunction(pulse, "pa_context_errno", &pa->context_errno) &&
           ResolveFunction(pulse, "pa_context_set_state_callback",
                           &pa->context_set_state_callback) &&
           ResolveFunction(pulse, "pa_context_get_server_info", &pa->context_get_server_info) &&
           ResolveFunction(pulse, "pa_context_get_sink_info_list",
                           &pa->context_get_sink_info_list) &&
           ResolveFunction(pulse, "pa_context_get_source_info_list",
                           &pa->context_get_source_info_list) &&
           ResolveFunction(pulse, "pa_operation_get_state", &pa->operation_get_state) &&
           ResolveFunction(pulse, "pa_operation_cancel", &pa->operation_cancel) &&
           ResolveFunction(pulse, "pa_operation_unref", &pa->operation_unref) &&
           ResolveFunction(pulse, "pa_stream_new", &pa->stream_new) &&
           ResolveFunction(pulse, "pa_stream_unref", &pa->stream_unref) &&
           ResolveFunction(pulse, "pa_stream_connect_playback", &pa->stream_connect_playback) &&
           ResolveFunction(pulse, "pa_stream_connect_record", &pa->stream_connect_record) &&
           ResolveFunction(pulse, "pa_stream_disconnect", &pa->stream_disconnect) &&
           ResolveFunction(pulse, "pa_stream_get_state", &pa->stream_get_state) &&
           ResolveFunction(pulse, "pa_stream_set_state_callback", &pa->stream_set_state_callback) &&
           ResolveFunction(pulse, "pa_stream_set_read_callback", &pa->stream_set_read_callback) &&
           ResolveFunction(pulse, "pa_stream_set_write_callback", &pa->stream_set_write_callback) &&
           ResolveFunction(pulse, "pa_stream_peek", &pa->stream_peek) &&
           ResolveFunction(pulse, "pa_stream_drop", &pa->stream_drop) &&
           ResolveFunction(pulse, "pa_stream_write", &pa->stream_write) &&
           ResolveFunction(pulse, "pa_stream_drain", &pa->stream_drain) &&
           ResolveFunction(pulse, "pa_strerror", &pa->strerror);
}

}  // namespace

// Returns the same pointer on every call, null or not.
const PulseLibrary* PulseLibrary::get() {
    // A function-local static set by a lambda: C++ runs the initialiser only once, even when
    // several threads make the first call at the same time. A failed load is kept as nullptr, so
    // later calls do not try again.
    static const PulseLibrary* const loaded = [] {
        // Static so the returned address outlives the lambda. After a failed load it may hold some
        // resolved pointers, but it is never handed out.
        static PulseLibrary pa;
        return load(&pa) ? &pa : nullptr;
    }();
    return loaded;
}

}  // namespace orvane::mediaengine
