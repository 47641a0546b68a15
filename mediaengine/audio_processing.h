#pragma once
// Processing of the microphone signal: echo cancellation against what the speaker played,
// noise suppression and automatic gain (speexdsp), and the half-duplex gate.

#include <cstdint>
#include <deque>
#include <span>
#include <vector>

#include "mediaengine/mediaengine.h"

struct SpeexEchoState_;
struct SpeexPreprocessState_;

namespace orvane::mediaengine {

class AudioProcessing final {
  public:
    AudioProcessing(const TSRealDuplexParams& params, int frame_samples, int sample_rate_hz);
    ~AudioProcessing();
    AudioProcessing(const AudioProcessing&) = delete;
    AudioProcessing& operator=(const AudioProcessing&) = delete;

    // Cleans one microphone frame in place.
    void processCapture(std::span<int16_t> frame);
    // Tells what the speaker was given to play. The speaker and the microphone may each come
    // in bursts of frames: captured frames are matched with played ones in turn, so the echo
    // keeps one delay however the two sides take turns.
    void onPlayed(std::span<const int16_t> frame);

  private:
    const bool full_duplex_;
    SpeexEchoState_* echo_ = nullptr;
    SpeexPreprocessState_* preprocess_ = nullptr;
    const size_t frame_samples_;
    std::deque<int16_t> played_;  // frames played and not yet matched with a captured one
    std::vector<int16_t> reference_;
    std::vector<int16_t> cleaned_;
    bool far_end_talking_ = false;
    static constexpr int kLong = 1 << 20;
    int echo_tail_frames_ = 0;
    int silent_played_frames_ = kLong;  // frames since the speaker last played something audible
};

}  // namespace orvane::mediaengine
