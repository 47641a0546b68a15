// G.723.1 at 6.3 kbit/s through libavcodec: 240-sample frames of 24 bytes.
#include <cstring>

#include "mediaengine/av_library.h"
#include "mediaengine/builtin_codecs.h"

namespace orvane::mediaengine {
namespace {

constexpr int kFrameSamples = 240;
constexpr int kFrameBytes = 24;

// Bytes of one frame by the two rate bits of its first byte (6.3k, 5.3k, comfort noise, none).
int frameBytes(uint8_t first) {
    static constexpr int kSizes[4] = {24, 20, 4, 1};
    // The index is only the two low bits of the first byte, so every byte value picks one of the
    // four sizes and the lookup stays inside the table.
    return kSizes[first & 3];
}

// A coder context with its frame and packet; open() fails when libavcodec cannot be loaded.
struct AvContext {
    // Null when libavcodec is not available, so open() and the destructor both test it before any
    // call.
    const AvLibrary* av = AvLibrary::get();
    AVCodecContext* context = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;

    // On any failure the members already allocated stay set and are released by the destructor,
    // and the owner only keeps the false result.
    bool open(bool encoder) {
        if (av == nullptr) {
            return false;
        }
        frame = av->frame_alloc();
        packet = av->packet_alloc();
        const AVCodec* codec =
            encoder ? av->find_encoder(AV_CODEC_ID_G723_1) : av->find_decoder(AV_CODEC_ID_G723_1);
        if (codec == nullptr || frame == nullptr || packet == nullptr) {
            return false;
        }
        context = av->alloc_context3(codec);
        if (context == nullptr) {
            return false;
        }
        // Both directions are mono at 8 kHz; only the encoder is also given signed 16-bit input
        // and the 6.3 kbit/s rate.
        context->sample_rate = 8000;
        av->channel_layout_default(&context->ch_layout, 1);
        if (encoder) {
            context->sample_fmt = AV_SAMPLE_FMT_S16;
            context->bit_rate = 6300;
        }
        return av->open2(context, codec, nullptr) == 0;
    }
    ~AvContext() {
        if (av == nullptr) {
            return;
        }
        av->free_context(&context);
        av->frame_free(&frame);
        av->packet_free(&packet);
    }
};

class G723Encoder final : public AudioEncoder {
  public:
    // When open fails, ok_ stays false for the encoder's whole life and every encode returns -1.
    G723Encoder() { ok_ = av_.open(true); }

    int encode(std::span<const int16_t> samples, std::span<uint8_t> out) override {
        // Only whole frames are accepted: 480 samples are encoded as two frames, while 500 are
        // refused.
        if (!ok_ || samples.size() % kFrameSamples != 0) {
            return -1;
        }
        size_t written = 0;
        for (size_t i = 0; i < samples.size(); i += kFrameSamples) {
            AVFrame* frame = av_.frame;
            // The same frame is reused for each 240-sample chunk, so its previous buffer is
            // released before a new one is allocated.
            av_.av->frame_unref(frame);
            frame->nb_samples = kFrameSamples;
            frame->format = AV_SAMPLE_FMT_S16;
            frame->sample_rate = 8000;
            av_.av->channel_layout_default(&frame->ch_layout, 1);
            if (av_.av->frame_get_buffer(frame, 0) < 0) {
                return -1;
            }
            std::memcpy(frame->data[0], samples.data() + i, kFrameSamples * sizeof(int16_t));
            if (av_.av->send_frame(av_.context, frame) < 0) {
                return -1;
            }
            // Drains every packet the coder has ready; if a packet would overflow out, it is
            // released and the call returns -1 even when earlier frames were already copied.
            while (av_.av->receive_packet(av_.context, av_.packet) == 0) {
                const size_t size = size_t(av_.packet->size);
                if (written + size > out.size()) {
                    av_.av->packet_unref(av_.packet);
                    return -1;
                }
                std::memcpy(out.data() + written, av_.packet->data, size);
                written += size;
                av_.av->packet_unref(av_.packet);
            }
        }
        // Sum of the sizes of the packets the coder returned over all frames.
        return int(written);
    }

  private:
    AvContext av_;
    bool ok_ = false;
};

class G723Decoder final : public ConcealingDecoder {
  public:
    G723Decoder() { ok_ = av_.open(false); }

    // Example: 44 bytes (a 24-byte and a 20-byte frame) round up to two frames, giving 480
    // samples, and an empty payload gives -1.
    int samplesIn(size_t payload_bytes) const override {
        // Only whole 6.3k frames are counted ahead; other rates are measured when decoded.
        return payload_bytes == 0
                   ? -1
                   : int((payload_bytes + kFrameBytes - 1) / kFrameBytes) * kFrameSamples;
    }

  protected:
    // Walks the payload one frame at a time, taking each frame's length from its own first byte,
    // and copies the decoded audio into out.
    int decodeFrames(std::span<const uint8_t> payload, std::span<int16_t> out) override {
        if (!ok_) {
            return -1;
        }
        size_t at = 0;
        size_t produced = 0;
        while (at < payload.size()) {
            const size_t size = size_t(frameBytes(payload[at]));
            // A truncated last frame, or too little room left for another 240 samples, ends the
            // loop. What was already decoded is kept, and -1 is returned only when nothing was.
            if (size > payload.size() - at || produced + kFrameSamples > out.size()) {
                return produced > 0 ? int(produced) : -1;
            }
            if (av_.av->new_packet(av_.packet, int(size)) < 0) {
                return -1;
            }
            std::memcpy(av_.packet->data, payload.data() + at, size);
            const int sent = av_.av->send_packet(av_.context, av_.packet);
            // The packet is released right after sending because it is reused for the next frame.
            av_.av->packet_unref(av_.packet);
            at += size;
            // A frame the decoder rejects is skipped, and the frames after it are still decoded.
            if (sent < 0) {
                continue;
            }
            while (av_.av->receive_frame(av_.context, av_.frame) == 0) {
                const size_t n =
                    std::min<size_t>(size_t(av_.frame->nb_samples), out.size() - produced);
                copySamples(av_.frame, out.data() + produced, n);
                produced += n;
                av_.av->frame_unref(av_.frame);
            }
        }
        return int(produced);
    }

  private:
    static void copySamples(const AVFrame* frame, int16_t* out, size_t n) {
        // Mono audio has the same layout planar or packed.
        if (frame->format == AV_SAMPLE_FMT_S16 || frame->format == AV_SAMPLE_FMT_S16P) {
            std::memcpy(out, frame->data[0], n * sizeof(int16_t));
        } else {
            // Any other sample format is written as silence instead of being reinterpreted.
            std::fill_n(out, n, int16_t{0});
        }
    }

    AvContext av_;
    bool ok_ = false;
};

}  // namespace

CodecSpec g723Codec() {
    CodecSpec codec_spec;
    codec_spec.name = "G.723";
    // Payload type 4 with one frame per packet by default; each factory call builds a new coder
    // with its own libavcodec context.
    codec_spec.payload_type = 4;
    codec_spec.frame_samples = kFrameSamples;
    codec_spec.default_packet_samples = kFrameSamples;
    codec_spec.bitrate_bps = 6300;
    codec_spec.makeEncoder = [] { return std::make_unique<G723Encoder>(); };
    codec_spec.makeDecoder = [] { return std::make_unique<G723Decoder>(); };
    return codec_spec;
}

}  // namespace orvane::mediaengine
