#include "mediaengine/av_library.h"

#include <dlfcn.h>

#include <string>

namespace orvane::mediaengine {
namespace {

// The major versions the headers were built against: another major has another ABI.
std::string soname(const char* base, int major) {
    return std::string(base) + ".so." + std::to_string(major);
}

template <typename Function>
bool resolve(void* handle, const char* name, Function* out) {
    *out = reinterpret_cast<Function>(::dlsym(handle, name));
    return *out != nullptr;
}

bool load(AvLibrary* av) {
    void* codec =
        ::dlopen(soname("libavcodec", LIBAVCODEC_VERSION_MAJOR).c_str(), RTLD_NOW | RTLD_LOCAL);
    void* util =
        ::dlopen(soname("libavutil", LIBAVUTIL_VERSION_MAJOR).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (codec == nullptr || util == nullptr) {
        return false;
    }
    return resolve(util, "av_frame_alloc", &av->frame_alloc) &&
           resolve(util, "av_frame_free", &av->frame_free) &&
           resolve(util, "av_frame_unref", &av->frame_unref) &&
           resolve(util, "av_frame_get_buffer", &av->frame_get_buffer) &&
           resolve(util, "av_channel_layout_default", &av->channel_layout_default) &&
           resolve(codec, "av_packet_alloc", &av->packet_alloc) &&
           resolve(codec, "av_packet_free", &av->packet_free) &&
           resolve(codec, "av_packet_unref", &av->packet_unref) &&
           resolve(codec, "av_new_packet", &av->new_packet) &&
           resolve(codec, "avcodec_alloc_context3", &av->alloc_context3) &&
           resolve(codec, "avcodec_open2", &av->open2) &&
           resolve(codec, "avcodec_free_context", &av->free_context) &&
           resolve(codec, "avcodec_find_encoder", &av->find_encoder) &&
           resolve(codec, "avcodec_find_decoder", &av->find_decoder) &&
           resolve(codec, "avcodec_send_frame", &av->send_frame) &&
           resolve(codec, "avcodec_receive_packet", &av->receive_packet) &&
           resolve(codec, "avcodec_send_packet", &av->send_packet) &&
           resolve(codec, "avcodec_receive_frame", &av->receive_frame);
}

}  // namespace

const AvLibrary* AvLibrary::get() {
    static const AvLibrary* const loaded = [] {
        static AvLibrary av;
        return load(&av) ? &av : nullptr;
    }();
    return loaded;
}

}  // namespace orvane::mediaengine
