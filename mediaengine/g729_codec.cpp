// G.729 through bcg729: 80-sample frames of 10 bytes, 2-byte comfort-noise frames.
extern "C" {
#include <bcg729/decoder.h>
#include <bcg729/encoder.h>
}

#include "mediaengine/builtin_codecs.h"

namespace orvane::mediaengine {
namespace {

constexpr int kFrameSamples = 80;
constexpr int kFrameBytes = 10;
// A 2-byte remainder is the only tail shorter than a frame that samplesIn accepts.
constexpr int kSidBytes = 2;

class G729Encoder final : public AudioEncoder {
  public:
    G729Encoder() : state_(initBcg729EncoderChannel(0)) {}
    ~G729Encoder() override { closeBcg729EncoderChannel(state_); }

    int encode(std::span<const int16_t> samples, std::span<uint8_t> out) override {
        // The output must have room for a full 10 bytes per frame, even for frames the library
        // reports as shorter.
        if (state_ == nullptr || samples.size() % kFrameSamples != 0 ||
            out.size() < samples.size() / kFrameSamples * kFrameBytes) {
            return -1;
        }
        size_t written = 0;
        for (size_t i = 0; i < samples.size(); i += kFrameSamples) {
            uint8_t length = 0;
            // The library reports each frame's real length, so frames are packed back to back and
            // written can be less than the bound checked above.
            bcg729Encoder(state_, samples.data() + i, out.data() + written, &length);
            written += length;
        }
        return int(written);
    }

  private:
    bcg729EncoderChannelContextStruct* state_;
};

class G729Decoder final : public AudioDecoder {
  public:
    G729Decoder() : state_(initBcg729DecoderChannel()) {}
    ~G729Decoder() override { closeBcg729DecoderChannel(state_); }

    int samplesIn(size_t payload_bytes) const override {
        const size_t frames = payload_bytes / kFrameBytes;
        const size_t rest = payload_bytes % kFrameBytes;
        // Example: 22 bytes are two frames plus a 2-byte SID, giving 240 samples; 23 bytes leave a
        // remainder of 3 and are refused.
        if (rest != 0 && rest != kSidBytes) {
            return -1;
        }
        return int((frames + (rest != 0 ? 1 : 0)) * kFrameSamples);
    }

    int decode(std::span<const uint8_t> payload, std::span<int16_t> out) override {
        const int total = samplesIn(payload.size());
        if (state_ == nullptr || total < 0 || out.size() < size_t(total)) {
            return -1;
        }
        size_t at = 0;
        int16_t* samples = out.data();
        while (at < payload.size()) {
            // Only the tail can be shorter than 10 bytes, and samplesIn has already required it to
            // be exactly 2, so it is decoded with the SID flag set.
            const size_t length = payload.size() - at >= kFrameBytes ? kFrameBytes : kSidBytes;
            bcg729Decoder(state_, payload.data() + at, uint8_t(length), 0,
                          length == kSidBytes ? 1 : 0, 0, samples);
            at += length;
            // Every frame, SID included, yields 80 samples, which is how the result matches total.
            samples += kFrameSamples;
        }
        return total;
    }

    void conceal(std::span<int16_t> out) override {
        int16_t frame[kFrameSamples];
        for (size_t at = 0; at < out.size(); at += kFrameSamples) {
            // A null bitstream with the erasure flag set asks the library for a concealment frame;
            // the last one is cut to fit when out is not a multiple of 80.
            bcg729Decoder(state_, nullptr, 0, 1, 0, 0, frame);
            std::copy_n(frame, std::min<size_t>(kFrameSamples, out.size() - at), out.begin() + at);
        }
    }

  private:
    bcg729DecoderChannelContextStruct* state_;
};

}  // namespace

CodecSpec g729Codec() {
    CodecSpec codec_spec;
    codec_spec.name = "G.729";
    codec_spec.payload_type = 18;
    codec_spec.frame_samples = kFrameSamples;
    // Two 80-sample frames, 20 ms per packet by default.
    codec_spec.default_packet_samples = 160;
    codec_spec.bitrate_bps = 8000;
    codec_spec.makeEncoder = [] { return std::make_unique<G729Encoder>(); };
    codec_spec.makeDecoder = [] { return std::make_unique<G729Decoder>(); };
    return codec_spec;
}

}  // namespace orvane::mediaengine
