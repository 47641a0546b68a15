#include "mediaengine/audio_processing.h"

#include <speex/speex_echo.h>
#include <speex/speex_preprocess.h>

#include <algorithm>
#include <cstdlib>

#include "mediaengine/voice_controls.h"

namespace orvane::mediaengine {
namespace {

// Mean absolute level above which the far end counts as talking (about -40 dBFS).
constexpr int kTalkLevel = 300;
// Mean absolute level below which the speaker counts as silent (about -66 dBFS): no echo of it
// is worth cancelling.
constexpr int kAudibleLevel = 16;
constexpr int kFrameMs = 10;
// Played frames waiting for their captured match: more than the longest echo tail. A microphone
// that stops leaves only this much behind.
constexpr size_t kMaxUnmatchedFrames = 64;

bool digitalSilence(std::span<const int16_t> frame) {
    return std::all_of(frame.begin(), frame.end(), [](int16_t s) { return s == 0; });
}

int meanLevel(std::span<const int16_t> frame) {
    if (frame.empty()) {
        return 0;
    }
    long sum = 0;
    for (const int16_t s : frame) {
        sum += std::abs(int(s));
    }
    return int(sum / long(frame.size()));
}

}  // namespace

void applyGain(std::span<int16_t> samples, int gain) {
    if (gain == kDefaultGain) {
        return;
    }
    for (auto& sample : samples) {
        const long scaled = long(sample) * gain / kDefaultGain;
        sample = int16_t(std::clamp<long>(scaled, -32768, 32767));
    }
}

AudioProcessing::AudioProcessing(const TSRealDuplexParams& params, int frame_samples,
                                 int sample_rate_hz)
    : full_duplex_(params.full_duplex != 0),
      frame_samples_(size_t(frame_samples)),
      reference_(size_t(frame_samples), 0),
      cleaned_(size_t(frame_samples), 0) {
    if (params.echo_cancel != 0 && full_duplex_) {
        const int tail_ms = 64 * int(std::clamp<uint32_t>(params.echo_tail_code, 1, 8));
        echo_tail_frames_ = (tail_ms + kFrameMs - 1) / kFrameMs;
        echo_ = speex_echo_state_init(frame_samples, sample_rate_hz * tail_ms / 1000);
        if (echo_ != nullptr) {
            int rate = sample_rate_hz;
            speex_echo_ctl(echo_, SPEEX_ECHO_SET_SAMPLING_RATE, &rate);
        }
    }
    const bool echo_suppress = echo_ != nullptr && params.echo_suppress != 0;
    if (echo_suppress || params.noise_suppress != 0 || params.auto_gain != 0) {
        preprocess_ = speex_preprocess_state_init(frame_samples, sample_rate_hz);
    }
    if (preprocess_ != nullptr) {
        int denoise = params.noise_suppress != 0 ? 1 : 0;
        speex_preprocess_ctl(preprocess_, SPEEX_PREPROCESS_SET_DENOISE, &denoise);
        int suppress = -10 * int(std::clamp<uint32_t>(params.suppress_level, 1, 6));
        speex_preprocess_ctl(preprocess_, SPEEX_PREPROCESS_SET_NOISE_SUPPRESS, &suppress);
        int agc = params.auto_gain != 0 ? 1 : 0;
        speex_preprocess_ctl(preprocess_, SPEEX_PREPROCESS_SET_AGC, &agc);
        if (echo_suppress) {
            speex_preprocess_ctl(preprocess_, SPEEX_PREPROCESS_SET_ECHO_STATE, echo_);
        }
    }
}

AudioProcessing::~AudioProcessing() {
    if (preprocess_ != nullptr) {
        speex_preprocess_state_destroy(preprocess_);
    }
    if (echo_ != nullptr) {
        speex_echo_state_destroy(echo_);
    }
}

void AudioProcessing::processCapture(std::span<int16_t> frame) {
    if (frame.size() != frame_samples_) {
        return;
    }
    // A microphone ahead of the speaker is matched with silence.
    if (played_.size() >= frame_samples_) {
        const auto end = played_.begin() + std::ptrdiff_t(frame_samples_);
        std::copy(played_.begin(), end, reference_.begin());
        played_.erase(played_.begin(), end);
    } else {
        std::fill(reference_.begin(), reference_.end(), int16_t{0});
    }
    if (!full_duplex_ && far_end_talking_) {
        // Half duplex: the microphone is closed while the far end speaks.
        std::fill(frame.begin(), frame.end(), int16_t{0});
        return;
    }
    // The canceller runs while an echo of what was played can still come back; once the
    // speaker has been silent for the whole tail its history holds only that silence, so it
    // takes up again, converged, when the far end speaks.
    if (echo_ != nullptr && silent_played_frames_ <= echo_tail_frames_) {
        speex_echo_cancellation(echo_, frame.data(), reference_.data(), cleaned_.data());
        std::copy(cleaned_.begin(), cleaned_.end(), frame.begin());
    }
    // A muted or absent microphone gives exact zeros: nothing to clean or level.
    if (preprocess_ != nullptr && !digitalSilence(frame)) {
        speex_preprocess_run(preprocess_, frame.data());
    }
}

void AudioProcessing::onPlayed(std::span<const int16_t> frame) {
    if (frame.size() != frame_samples_) {
        return;
    }
    played_.insert(played_.end(), frame.begin(), frame.end());
    if (played_.size() > kMaxUnmatchedFrames * frame_samples_) {
        played_.erase(played_.begin(), played_.begin() + std::ptrdiff_t(frame_samples_));
    }
    const int level = meanLevel(frame);
    far_end_talking_ = level > kTalkLevel;
    silent_played_frames_ = level > kAudibleLevel ? 0 : std::min(silent_played_frames_ + 1, kLong);
}

}  // namespace orvane::mediaengine
