#pragma once
// Settings of the library that every channel follows while it runs: gains, mute and the audio
// processing block. Written by API calls, read by the audio threads.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <span>

#include "mediaengine/mediaengine.h"

namespace orvane::mediaengine {

// A volume v is given as v x 256; 50 plays at the level heard, 100 twice as loud.
constexpr int kUnityVolume = 50;
constexpr int kDefaultGain = kUnityVolume * 256;

struct VoiceControls {
    std::atomic<int> speaker_gain{kDefaultGain};
    std::atomic<int> mic_gain{kDefaultGain};
    std::atomic<bool> mic_muted{false};

    TSRealDuplexParams duplex() const {
        std::lock_guard lock(mutex);
        return duplex_params;
    }
    void setDuplex(const TSRealDuplexParams& params) {
        std::lock_guard lock(mutex);
        duplex_params = params;
    }

    mutable std::mutex mutex;  // guards duplex_params
    TSRealDuplexParams duplex_params = defaultDuplex();

    static TSRealDuplexParams defaultDuplex() {
        TSRealDuplexParams params{};
        params.full_duplex = 1;
        params.echo_tail_code = 3;
        params.suppress_level = 2;
        params.echo_cancel = 1;
        params.echo_suppress = 1;
        return params;
    }
};

// Scales samples by gain / (kUnityVolume x 256), saturating.
void applyGain(std::span<int16_t> samples, int gain);

}  // namespace orvane::mediaengine
