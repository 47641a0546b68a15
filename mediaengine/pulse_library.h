// The PulseAudio client libraries, loaded the first time the PulseAudio backend is asked for.
// Linked at start they would bring some twenty-five libraries (D-Bus, systemd, X11, libsndfile
// and its codecs) into every phone, including those on another backend.
#pragma once

#include <pulse/pulseaudio.h>
#include <pulse/simple.h>

namespace orvane::mediaengine {

struct PulseLibrary final {
    decltype(&::pa_mainloop_new) mainloop_new = nullptr;
    decltype(&::pa_mainloop_free) mainloop_free = nullptr;
    decltype(&::pa_mainloop_get_api) mainloop_get_api = nullptr;
    decltype(&::pa_mainloop_prepare) mainloop_prepare = nullptr;
    decltype(&::pa_mainloop_poll) mainloop_poll = nullptr;
    decltype(&::pa_mainloop_dispatch) mainloop_dispatch = nullptr;
    decltype(&::pa_context_new) context_new = nullptr;
    decltype(&::pa_context_connect) context_connect = nullptr;
    decltype(&::pa_context_disconnect) context_disconnect = nullptr;
    decltype(&::pa_context_unref) context_unref = nullptr;
    decltype(&::pa_context_get_state) context_get_state = nullptr;
    decltype(&::pa_context_get_server_info) context_get_server_info = nullptr;
    decltype(&::pa_context_get_sink_info_list) context_get_sink_info_list = nullptr;
    decltype(&::pa_context_get_source_info_list) context_get_source_info_list = nullptr;
    decltype(&::pa_operation_get_state) operation_get_state = nullptr;
    decltype(&::pa_operation_cancel) operation_cancel = nullptr;
    decltype(&::pa_operation_unref) operation_unref = nullptr;
    decltype(&::pa_strerror) strerror = nullptr;
    decltype(&::pa_simple_new) simple_new = nullptr;
    decltype(&::pa_simple_free) simple_free = nullptr;
    decltype(&::pa_simple_read) simple_read = nullptr;
    decltype(&::pa_simple_write) simple_write = nullptr;
    decltype(&::pa_simple_drain) simple_drain = nullptr;

    // The loaded libraries, or nullptr when they or one of their functions are missing. Loaded
    // once, never unloaded; safe from any thread.
    static const PulseLibrary* get();
};

}  // namespace orvane::mediaengine
