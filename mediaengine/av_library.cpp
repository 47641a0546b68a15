/*
 * Loads libavcodec and libavutil at run time and fills AvLibrary's function pointers from them.
 * get runs load once, in a static initialiser that C++ makes thread-safe. From then on it returns
 * either the filled table or nullptr for the rest of the program; a failed load is not tried
 * again.
 */
#include "mediaengine/av_library.h"

#include <string>

#include "platform/shared_library.h"

namespace orvane::mediaengine {
namespace {

// The major versions the headers were built against: another major has another ABI.
std::string soname(const char* base, int major) {
    // For example "libavcodec" with major 60 gives "libavcodec.so.60".
    return std::string(base) + ".so." + std::to_string(major);
}

bool load(AvLibrary* av) {
    void* codec =
        platform::OpenSharedLibrary(soname("libavcodec", LIBAVCODEC_VERSION_MAJOR).c_str());
    void* util = platform::OpenSharedLibrary(soname("libavutil", LIBAVUTIL_VERSION_MAJOR).c_str());
    // The frame functions come from libavutil and the coder functions from libavcodec, so both
    // must open.
    if (codec == nullptr || util == nullptr) {
        return false;
    }
    // The && chain stops at the first symbol that does not resolve, leaving later pointers null,
    // and load then fails as a whole.
    return platform::ResolveFunction(util, "av_frame_alloc", &av->frame_alloc) &&
           platform::ResolveFunction(util, "av_frame_free", &av->frame_free) &&
           platform::ResolveFunction(util, "av_frame_unref", &av->frame_unref) &&
           platform::ResolveFunction(util, "av_frame_get_buffer", &av->frame_get_buffer) &&
           platform::ResolveFunction(util, "av_channel_layout_default",
                                     &av->channel_layout_default) &&
           platform::ResolveFunction(codec, "av_packet_alloc", &av->packet_alloc) &&
           platform::ResolveFunction(codec, "av_packet_free", &av->packet_free) &&
           platform::ResolveFunction(codec, "av_packet_unref", &av->packet_unref) &&
           platform::ResolveFunction(codec, "av_new_packet", &av->new_packet) &&
           platform::ResolveFunction(codec, "avcodec_alloc_context3", &av->alloc_context3) &&
           platform::ResolveFunction(codec, "avcodec_open2", &av->open2) &&
           platform::ResolveFunction(codec, "avcodec_free_context", &av->free_context) &&
           platform::ResolveFunction(codec, "avcodec_find_encoder", &av->find_encoder) &&
           platform::ResolveFunction(codec, "avcodec_find_decoder", &av->find_decoder) &&
           platform::ResolveFunction(codec, "avcodec_send_frame", &av->send_frame) &&
           platform::ResolveFunction(codec, "avcodec_receive_packet", &av->receive_packet) &&
           platform::ResolveFunction(codec, "avcodec_send_packet", &av->send_packet) &&
           platform::ResolveFunction(codec, "avcodec_receive_frame", &av->receive_frame);
}

}  // namespace

const AvLibrary* AvLibrary::get() {
    static const AvLibrary* const loaded = [] {
        // Static, so the table outlives every caller; a partly filled table from a failed load is
        // never returned.
        static AvLibrary av;
        return load(&av) ? &av : nullptr;
    }();
    return loaded;
}

}  // namespace orvane::mediaengine
