#pragma once
// Wave formats, result codes and device capabilities of the wave-out/wave-in layer.

#include <cstdint>
#include <string>

namespace orvane::media::wave {

using MMRESULT = uint32_t;
inline constexpr MMRESULT MMSYSERR_NOERROR = 0;
inline constexpr MMRESULT MMSYSERR_ERROR = 1;
inline constexpr MMRESULT MMSYSERR_BADDEVICEID = 2;
inline constexpr MMRESULT MMSYSERR_ALLOCATED = 4;
inline constexpr MMRESULT MMSYSERR_INVALHANDLE = 5;
inline constexpr MMRESULT MMSYSERR_NODRIVER = 6;
inline constexpr MMRESULT MMSYSERR_NOTSUPPORTED = 8;
inline constexpr MMRESULT MMSYSERR_INVALPARAM = 11;
inline constexpr MMRESULT WAVERR_BADFORMAT = 32;
inline constexpr MMRESULT WAVERR_STILLPLAYING = 33;

// Completion messages posted to the window that owns a device.
inline constexpr uint32_t MM_WOM_DONE = 0x3BD;
inline constexpr uint32_t MM_WIM_DATA = 0x3C0;

inline constexpr uint16_t WAVE_FORMAT_PCM = 1;

// The 18-byte extended wave format: the PCM fields and a zero extra-size field.
struct WaveFormat {
    uint16_t format_tag = WAVE_FORMAT_PCM;
    uint16_t channels = 1;
    uint32_t samples_per_sec = 8000;
    uint32_t avg_bytes_per_sec = 16000;
    uint16_t block_align = 2;
    uint16_t bits_per_sample = 16;
    uint16_t extra_size = 0;

    static WaveFormat pcm(uint32_t rate_hz, uint16_t bits, uint16_t channels) {
        WaveFormat f;
        f.channels = channels;
        f.samples_per_sec = rate_hz;
        f.bits_per_sample = bits;
        f.block_align = uint16_t(channels * bits / 8);
        f.avg_bytes_per_sec = rate_hz * f.block_align;
        return f;
    }
    bool operator==(const WaveFormat&) const = default;
};

// Standard formats a wave-in device lists as supported.
enum WaveFormatBits : uint32_t {
    WAVE_FORMAT_1M08 = 0x00000001,
    WAVE_FORMAT_1S08 = 0x00000002,
    WAVE_FORMAT_1M16 = 0x00000004,
    WAVE_FORMAT_1S16 = 0x00000008,
    WAVE_FORMAT_2M08 = 0x00000010,
    WAVE_FORMAT_2S08 = 0x00000020,
    WAVE_FORMAT_2M16 = 0x00000040,
    WAVE_FORMAT_2S16 = 0x00000080,
    WAVE_FORMAT_4M08 = 0x00000100,
    WAVE_FORMAT_4S08 = 0x00000200,
    WAVE_FORMAT_4M16 = 0x00000400,
    WAVE_FORMAT_4S16 = 0x00000800,
    WAVE_FORMAT_ALL_STANDARD = 0x00000FFF,
};

// Product names hold at most 31 characters, as the device capability records do.
inline constexpr size_t kProductNameLength = 31;

struct WaveOutCaps {
    std::string product_name;
    bool supports_volume = false;  // WAVECAPS_VOLUME
};

struct WaveInCaps {
    std::string product_name;
    uint32_t formats = 0;  // WaveFormatBits
};

}  // namespace orvane::media::wave
