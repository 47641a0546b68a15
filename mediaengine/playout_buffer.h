#pragma once
// The receive side between the network and the speaker: a jitter buffer (speexdsp) that orders
// packets and absorbs delay variation, the decoders, and concealment of lost packets.
// put() runs on the network thread, pull() on the audio thread.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "mediaengine/codec.h"

struct JitterBuffer_;

namespace orvane::mediaengine {

class PlayoutBuffer final {
  public:
    using DecoderFactory = std::function<std::unique_ptr<AudioDecoder>(int payload_type)>;

    struct Settings {
        int max_delay_samples = 2000;
        bool conceal_loss = true;
    };

    PlayoutBuffer(DecoderFactory factory, Settings settings);
    ~PlayoutBuffer();
    PlayoutBuffer(const PlayoutBuffer&) = delete;
    PlayoutBuffer& operator=(const PlayoutBuffer&) = delete;

    void setSettings(Settings settings);
    // Takes one audio packet; false when no decoder knows its payload type or payload.
    bool put(uint32_t timestamp, uint8_t payload_type, std::span<const uint8_t> payload);
    // Forgets everything queued (a new source or a jump in time).
    void reset();
    // Fills frame with the audio due now: decoded, concealed, or silence before the first packet.
    void pull(std::span<int16_t> frame);

    uint32_t concealedFrames() const;

  private:
    AudioDecoder* decoderFor(int payload_type);

    DecoderFactory factory_;
    std::map<int, std::unique_ptr<AudioDecoder>> decoders_;  // audio thread, except lookups in put
    AudioDecoder* last_decoder_ = nullptr;                   // audio thread
    std::deque<int16_t> pcm_;                                // audio thread
    std::vector<int16_t> scratch_;                           // audio thread
    int span_samples_ = 160;                                 // audio thread

    mutable std::mutex mutex_;  // guards everything below
    JitterBuffer_* jitter_;
    Settings settings_;
    bool started_ = false;
    uint32_t base_timestamp_ = 0;
    std::map<int, std::unique_ptr<AudioDecoder>> sizers_;  // decoders used only to size payloads
    uint32_t concealed_frames_ = 0;
};

}  // namespace orvane::mediaengine
