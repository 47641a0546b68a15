#pragma once
// Encoders and decoders of the voice codecs, all on 8 kHz mono 16-bit audio.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace orvane::mediaengine {

class AudioEncoder {
  public:
    virtual ~AudioEncoder() = default;
    // Encodes whole frames; returns the bytes written, or -1 when they do not fit or fail.
    virtual int encode(std::span<const int16_t> samples, std::span<uint8_t> out) = 0;
};

class AudioDecoder {
  public:
    virtual ~AudioDecoder() = default;
    // Samples the payload decodes to, or -1 when it is not a valid payload for this codec.
    virtual int samplesIn(size_t payload_bytes) const = 0;
    // Returns the samples written, or -1 on a bad payload.
    virtual int decode(std::span<const uint8_t> payload, std::span<int16_t> out) = 0;
    // Fills out with a stand-in for audio that never arrived.
    virtual void conceal(std::span<int16_t> out) = 0;
};

struct CodecSpec {
    std::string name;
    int payload_type = 0;
    int frame_samples = 80;
    int default_packet_samples = 160;
    int bitrate_bps = 64000;
    std::function<std::unique_ptr<AudioEncoder>()> makeEncoder;
    std::function<std::unique_ptr<AudioDecoder>()> makeDecoder;
};

// The codecs built into the library, in the order they are listed.
std::vector<CodecSpec> builtinCodecs();

// Decoders without a concealment of their own repeat and fade the last audio (spandsp).
class ConcealingDecoder : public AudioDecoder {
  public:
    ConcealingDecoder();
    ~ConcealingDecoder() override;
    int decode(std::span<const uint8_t> payload, std::span<int16_t> out) final;
    void conceal(std::span<int16_t> out) final;

  protected:
    virtual int decodeFrames(std::span<const uint8_t> payload, std::span<int16_t> out) = 0;

  private:
    struct Plc;
    std::unique_ptr<Plc> plc_;
};

}  // namespace orvane::mediaengine
