#pragma once
// Test signals and their measurement: sine tones, the level of one frequency (Goertzel) and the
// overall level of a stretch of audio.

#include <cmath>
#include <cstdint>
#include <numbers>
#include <span>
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

}  // namespace orvane::test
