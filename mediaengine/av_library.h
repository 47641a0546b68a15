// libavcodec, loaded the first time a G.723.1 coder is made. Linked at start it would map and
// relocate about a hundred libraries into every phone, idle or not, for a codec few calls use.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace orvane::mediaengine {

struct AvLibrary final {
    decltype(&::av_frame_alloc) frame_alloc = nullptr;
    decltype(&::av_frame_free) frame_free = nullptr;
    decltype(&::av_frame_unref) frame_unref = nullptr;
    decltype(&::av_frame_get_buffer) frame_get_buffer = nullptr;
    decltype(&::av_channel_layout_default) channel_layout_default = nullptr;
    decltype(&::av_packet_alloc) packet_alloc = nullptr;
    decltype(&::av_packet_free) packet_free = nullptr;
    decltype(&::av_packet_unref) packet_unref = nullptr;
    decltype(&::av_new_packet) new_packet = nullptr;
    decltype(&::avcodec_alloc_context3) alloc_context3 = nullptr;
    decltype(&::avcodec_open2) open2 = nullptr;
    decltype(&::avcodec_free_context) free_context = nullptr;
    decltype(&::avcodec_find_encoder) find_encoder = nullptr;
    decltype(&::avcodec_find_decoder) find_decoder = nullptr;
    decltype(&::avcodec_send_frame) send_frame = nullptr;
    decltype(&::avcodec_receive_packet) receive_packet = nullptr;
    decltype(&::avcodec_send_packet) send_packet = nullptr;
    decltype(&::avcodec_receive_frame) receive_frame = nullptr;

    // The loaded library, or nullptr when it or one of its functions is missing. Loaded once,
    // never unloaded; safe from any thread.
    static const AvLibrary* get();
};

}  // namespace orvane::mediaengine
