#pragma once
// Test signals and their measurement: sine tones, the level of one frequency (Goertzel) and the
// overall level of a stretch of audio.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <span>
#include <string_view>
#include <vector>

namespace orvane::test {

inline std::vector<int16_t> sineTone(double frequency_hz, double amplitude, int sample_rate_hz,
                                     size_t samples) {
    std::vector<int16_t> tone(samples);
    for (size_t i = 0; i < samples; ++i) {
        tone[i] = int16_t(
            amplitude * std::sin(2 * std::numbers::pi * frequency_hz * double(i) / sample_rate_hz));
    }
    return tone;
}

// Root mean square of the samples.
inline double rmsLevel(std::span<const int16_t> samples) {
    if (samples.empty()) {
        return 0;
    }
    double sum = 0;
    for (const int16_t s : samples) {
        sum += double(s) * s;
    }
    return std::sqrt(sum / double(samples.size()));
}

// Amplitude of the given frequency in the samples (Goertzel), in the units of the samples:
// a pure sine of amplitude A measures about A.
inline double toneAmplitude(std::span<const int16_t> samples, double frequency_hz,
                            int sample_rate_hz) {
    if (samples.empty()) {
        return 0;
    }
    const double w = 2 * std::numbers::pi * frequency_hz / sample_rate_hz;
    const double coeff = 2 * std::cos(w);
    double s1 = 0;
    double s2 = 0;
    for (const int16_t x : samples) {
        const double s0 = x + coeff * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - coeff * s1 * s2;
    return 2 * std::sqrt(std::max(power, 0.0)) / double(samples.size());
}

// The median of the tone's amplitude over windows of window samples: a stall of the machine
// that cuts one window short does not decide the result.
inline double steadyToneAmplitude(std::span<const int16_t> samples, double frequency_hz,
                                  int sample_rate_hz, size_t window = 800) {
    std::vector<double> levels;
    for (size_t at = 0; at + window <= samples.size(); at += window) {
        levels.push_back(toneAmplitude(samples.subspan(at, window), frequency_hz, sample_rate_hz));
    }
    if (levels.empty()) {
        return 0;
    }
    std::nth_element(levels.begin(), levels.begin() + long(levels.size() / 2), levels.end());
    return levels[levels.size() / 2];
}

// Whether a tone sent through a codec came out at the level it went in. Waveform coders (G.711,
// L16) keep a tone's level; the speech-model coders (G.729, G.723.1) pass a pure tone at a level
// that depends on how it lines up with their frames, which the moment each side starts decides
// (seen from a fifth to twice the level), so for them the tone only has to be clearly there.
inline bool toneLevelKept(std::string_view codec, double heard, double sent) {
    if (codec.starts_with("G.711") || codec.starts_with("L16")) {
        return std::abs(heard - sent) <= sent * 0.35;
    }
    return heard > sent / 8 && heard < sent * 3;
}

}  // namespace orvane::test
