#include "mediaengine/pulse_library.h"

#include "platform/shared_library.h"

namespace orvane::mediaengine {
namespace {

bool load(PulseLibrary* pa) {
    using platform::ResolveFunction;
    void* pulse = platform::OpenSharedLibrary("libpulse.so.0");
    void* simple = platform::OpenSharedLibrary("libpulse-simple.so.0");
    return ResolveFunction(pulse, "pa_mainloop_new", &pa->mainloop_new) &&
           ResolveFunction(pulse, "pa_mainloop_free", &pa->mainloop_free) &&
           ResolveFunction(pulse, "pa_mainloop_get_api", &pa->mainloop_get_api) &&
           ResolveFunction(pulse, "pa_mainloop_prepare", &pa->mainloop_prepare) &&
           ResolveFunction(pulse, "pa_mainloop_poll", &pa->mainloop_poll) &&
           ResolveFunction(pulse, "pa_mainloop_dispatch", &pa->mainloop_dispatch) &&
           ResolveFunction(pulse, "pa_context_new", &pa->context_new) &&
           ResolveFunction(pulse, "pa_context_connect", &pa->context_connect) &&
           ResolveFunction(pulse, "pa_context_disconnect", &pa->context_disconnect) &&
           ResolveFunction(pulse, "pa_context_unref", &pa->context_unref) &&
           ResolveFunction(pulse, "pa_context_get_state", &pa->context_get_state) &&
           ResolveFunction(pulse, "pa_context_get_server_info", &pa->context_get_server_info) &&
           ResolveFunction(pulse, "pa_context_get_sink_info_list",
                           &pa->context_get_sink_info_list) &&
           ResolveFunction(pulse, "pa_context_get_source_info_list",
                           &pa->context_get_source_info_list) &&
           ResolveFunction(pulse, "pa_operation_get_state", &pa->operation_get_state) &&
           ResolveFunction(pulse, "pa_operation_cancel", &pa->operation_cancel) &&
           ResolveFunction(pulse, "pa_operation_unref", &pa->operation_unref) &&
           ResolveFunction(pulse, "pa_strerror", &pa->strerror) &&
           ResolveFunction(simple, "pa_simple_new", &pa->simple_new) &&
           ResolveFunction(simple, "pa_simple_free", &pa->simple_free) &&
           ResolveFunction(simple, "pa_simple_read", &pa->simple_read) &&
           ResolveFunction(simple, "pa_simple_write", &pa->simple_write) &&
           ResolveFunction(simple, "pa_simple_drain", &pa->simple_drain);
}

}  // namespace

const PulseLibrary* PulseLibrary::get() {
    static const PulseLibrary* const loaded = [] {
        static PulseLibrary pa;
        return load(&pa) ? &pa : nullptr;
    }();
    return loaded;
}

}  // namespace orvane::mediaengine
