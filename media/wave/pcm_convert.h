#pragma once
// Conversion between PCM blocks of any standard layout (8-bit unsigned or 16-bit signed,
// interleaved channels) and the 16-bit mono samples of the audio device layer.

#include <cstdint>
#include <span>
#include <vector>

#include "media/wave/wave_format.h"

namespace orvane::media::wave {

// True for PCM of 8 or 16 bits, 1 or 2 channels, 1000 to 192000 Hz and consistent block fields.
bool isSupportedPcm(const WaveFormat& format);
// Mixes down to mono; a partial last block is dropped.
std::vector<int16_t> toMono16(std::span<const uint8_t> block, const WaveFormat& format);
// Appends the samples in the format's layout (the same sample on every channel).
void appendFromMono16(std::span<const int16_t> samples, const WaveFormat& format,
                      std::vector<uint8_t>& out);

}  // namespace orvane::media::wave
