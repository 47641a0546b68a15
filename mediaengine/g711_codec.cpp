// G.711 µ-law and A-law: one byte per sample.
#include "mediaengine/builtin_codecs.h"
#include "mediaengine/g711.h"

namespace orvane::mediaengine {
namespace {

// An encoder for the compression function given as template argument. It writes one output byte
// per input sample, so out must be at least as long as samples, or nothing is written and -1 is
// returned.
template <uint8_t (*Compress)(int16_t)>
class G711Encoder final : public AudioEncoder {
  public:
    int encode(std::span<const int16_t> samples, std::span<uint8_t> out) override {
        if (out.size() < samples.size()) {
            return -1;
        }
        for (size_t i = 0; i < samples.size(); ++i) {
            out[i] = Compress(samples[i]);
        }
        return int(samples.size());
    }
};

template <int16_t (*Expand)(uint8_t)>
class G711Decoder final : public ConcealingDecoder {
  public:
    // One byte per sample, so every payload length is valid.
    int samplesIn(size_t payload_bytes) const override { return int(payload_bytes); }

  protected:
    int decodeFrames(std::span<const uint8_t> payload, std::span<int16_t> out) override {
        if (out.size() < payload.size()) {
            return -1;
        }
        for (size_t i = 0; i < payload.size(); ++i) {
            out[i] = Expand(payload[i]);
        }
        return int(payload.size());
    }
};

template <uint8_t (*Compress)(int16_t), int16_t (*Expand)(uint8_t)>
CodecSpec g711Spec(const char* name, int payload_type) {
    CodecSpec codec_spec;
    codec_spec.name = name;
    codec_spec.payload_type = payload_type;
    // With one-sample frames, any sample count is whole frames. The default packet of 160 samples
    // is 20 ms at 8 kHz and 160 bytes.
    codec_spec.frame_samples = 1;
    codec_spec.default_packet_samples = 160;
    // 8 bits per sample at 8000 samples per second.
    codec_spec.bitrate_bps = 64000;
    codec_spec.makeEncoder = [] { return std::make_unique<G711Encoder<Compress>>(); };
    codec_spec.makeDecoder = [] { return std::make_unique<G711Decoder<Expand>>(); };
    return codec_spec;
}

}  // namespace

CodecSpec pcmuCodec() {
    return g711Spec<linearToUlaw, ulawToLinear>("G.711 uLaw", 0);
}
CodecSpec pcmaCodec() {
    return g711Spec<linearToAlaw, alawToLinear>("G.711 ALaw", 8);
}

}  // namespace orvane::mediaengine
