#pragma once
// The program's built-in sounds: RIFF WAVE files of 16-bit mono PCM, found by resource number.

#include <cstdint>
#include <span>

namespace orvane::media {

inline constexpr int IDR_WAVE_RING = 195;  // ring-back and fallback incoming ring, 11025 Hz

struct WaveResource {
    int id;
    std::span<const uint8_t> bytes;
};

// Every built-in sound (generated at build time).
std::span<const WaveResource> BuiltinWaveResources();
// The whole file of the resource; empty when there is none with that number.
std::span<const uint8_t> FindWaveResource(int id);
// The key-tone resource of a dial-pad character ('0'-'9', '*', '#'); 0 for any other.
int KeyToneResource(char key);

}  // namespace orvane::media
