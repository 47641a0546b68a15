/*
 * Adapts a codec given as a table of C routines plus a context byte to the engine's encoder and
 * decoder interfaces. registeredCodec checks the table and the info it reports, then returns a
 * CodecSpec whose factories each copy the routines. Every encoder or decoder calls open when it is
 * built and close when it is destroyed. The engine side works at 8 kHz: for a wide codec, encoding
 * first resamples up to 16 kHz, and decoded wide frames are resampled back down.
 */
#include "mediaengine/registered_codec.h"

#include <speex/speex_resampler.h>

#include <cstring>

namespace orvane::mediaengine {
namespace {

// The size code that marks 16 kHz audio, in the codec info and in what decode reports. Any other
// value is treated as 8 kHz.
constexpr int kWideBandSizeCode = 4;

// A streaming resampler between 8 and 16 kHz.
class Resampler final {
  public:
    Resampler(int from_hz, int to_hz) {
        int err = 0;
        // When init fails, speex returns null, and process() then gives silence of the right
        // length.
        state_ = speex_resampler_init(1, spx_uint32_t(from_hz), spx_uint32_t(to_hz),
                                      SPEEX_RESAMPLER_QUALITY_VOIP, &err);
        ratio_num_ = to_hz;
        ratio_den_ = from_hz;
    }
    ~Resampler() {
        if (state_ != nullptr) {
            speex_resampler_destroy(state_);
        }
    }
    Resampler(const Resampler&) = delete;
    Resampler& operator=(const Resampler&) = delete;

    // Exactly in.size() x to / from samples out.
    std::vector<int16_t> process(std::span<const int16_t> in) {
        // The output length comes from the ratio, rounded down. For example, 160 samples at 8→16
        // kHz give 320, and 321 samples at 16→8 kHz give 160. Any samples speex does not write
        // stay zero.
        std::vector<int16_t> out(in.size() * size_t(ratio_num_) / size_t(ratio_den_), 0);
        if (state_ == nullptr || in.empty()) {
            return out;
        }
        spx_uint32_t in_len = spx_uint32_t(in.size());
        spx_uint32_t out_len = spx_uint32_t(out.size());
        // The state carries over between calls, so consecutive frames are resampled as one
        // continuous signal. The counts written back are not used, and out keeps its fixed length.
        speex_resampler_process_int(state_, 0, in.data(), &in_len, out.data(), &out_len);
        return out;
    }

  private:
    SpeexResamplerState* state_ = nullptr;
    int ratio_num_ = 1;
    int ratio_den_ = 1;
};

// Copied by value into each factory lambda and each encoder or decoder. info is filled once, by
// registeredCodec.
struct Routines {
    TSCodecRoutines table;
    uint8_t context;
    TSCodecInfo info;
    bool wide() const { return info.size_code == kWideBandSizeCode; }
};

class RoutineState {
  public:
    explicit RoutineState(const Routines& routines) : routines_(routines) {
        // A nonzero result marks the state unusable. close then runs only for a state whose open
        // succeeded.
        if (routines_.table.open(routines_.context, &state_) != 0) {
            ok_ = false;
        }
    }
    ~RoutineState() {
        if (ok_) {
            routines_.table.close(state_);
        }
    }
    RoutineState(const RoutineState&) = delete;
    RoutineState& operator=(const RoutineState&) = delete;

  protected:
    const Routines routines_;
    void* state_ = nullptr;
    bool ok_ = true;
};

class RoutineEncoder final : public AudioEncoder, RoutineState {
  public:
    explicit RoutineEncoder(const Routines& routines) : RoutineState(routines), up_(8000, 16000) {}

    int encode(std::span<const int16_t> samples, std::span<uint8_t> out) override {
        if (!ok_) {
            return -1;
        }
        std::vector<int16_t> wide;
        // For a wide codec, a 160-sample frame reaches the routine as 320 samples at 16 kHz.
        if (routines_.wide()) {
            wide = up_.process(samples);
            samples = wide;
        }
        // Goes in as the capacity of out and comes back as the bytes written. A result that is
        // negative or larger than the capacity counts as failure.
        int length = int(out.size());
        if (routines_.table.encode(state_, samples.data(), int(samples.size()), out.data(),
                                   &length) != 0 ||
            length < 0 || size_t(length) > out.size()) {
            return -1;
        }
        return length;
    }

  private:
    Resampler up_;
};

class RoutineDecoder final : public ConcealingDecoder, RoutineState {
  public:
    explicit RoutineDecoder(const Routines& routines)
        : RoutineState(routines), down_(16000, 8000) {}

    int samplesIn(size_t payload_bytes) const override {
        // Counts samples at 8 kHz. A narrow payload has two bytes per sample. A wide payload has
        // four bytes per 8 kHz sample, because it carries twice as many two-byte samples. For
        // example, a 640-byte wide payload gives 160. An odd length gives -1.
        const size_t per_sample = routines_.wide() ? 4 : 2;
        return payload_bytes % 2 == 0 ? int(payload_bytes / per_sample) : -1;
    }

  protected:
    int decodeFrames(std::span<const uint8_t> payload, std::span<int16_t> out) override {
        if (!ok_) {
            return -1;
        }
        // Room for two bytes per sample plus one spare; a 320-byte payload gets 161 slots. count
        // goes in as the capacity and comes back as the number of samples decoded.
        std::vector<int16_t> samples(payload.size() / 2 + 1);
        int count = int(samples.size());
        int size_code = 0;
        if (routines_.table.decode(state_, payload.data(), int(payload.size()), samples.data(),
                                   &count, &size_code) != 0 ||
            count < 0 || size_t(count) > samples.size()) {
            return -1;
        }
        samples.resize(size_t(count));
        // Wide or narrow is decided per payload, from the size code the routine reports, not from
        // the codec info.
        if (size_code == kWideBandSizeCode) {
            samples = down_.process(samples);
        }
        // An output that is too long for out is rejected, not cut short.
        if (samples.size() > out.size()) {
            return -1;
        }
        std::copy(samples.begin(), samples.end(), out.begin());
        return int(samples.size());
    }

  private:
    Resampler down_;
};

}  // namespace

std::optional<CodecSpec> registeredCodec(const TSCodecRoutines& table, uint8_t context) {
    // Every one of the five routines must be present. Otherwise no spec is made.
    if (!table.info || !table.open || !table.encode || !table.decode || !table.close) {
        return std::nullopt;
    }
    Routines routines{table, context, {}};
    if (table.info(context, &routines.info) != 0) {
        return std::nullopt;
    }
    // Forces a terminator, so the name reads as a C string even when the routine fills the whole
    // array.
    routines.info.name[sizeof(routines.info.name) - 1] = '\0';
    // RTP payload types are seven bits, so anything outside 0 to 127 is rejected.
    if (routines.info.name[0] == '\0' || routines.info.payload_type < 0 ||
        routines.info.payload_type > 127) {
        return std::nullopt;
    }
    CodecSpec codec_spec;
    codec_spec.name = routines.info.name;
    codec_spec.payload_type = routines.info.payload_type;
    // A frame size of zero or less falls back to 80 samples. The bitrate is 16 bits times 8000
    // samples a second, and twice that for wide.
    codec_spec.frame_samples = routines.info.frame_samples > 0 ? routines.info.frame_samples : 80;
    codec_spec.default_packet_samples = 160;
    codec_spec.bitrate_bps = routines.wide() ? 256000 : 128000;
    // Each call builds a new encoder with its own state from open; nothing is shared between
    // instances.
    codec_spec.makeEncoder = [routines] { return std::make_unique<RoutineEncoder>(routines); };
    codec_spec.makeDecoder = [routines] { return std::make_unique<RoutineDecoder>(routines); };
    return codec_spec;
}

}  // namespace orvane::mediaengine
