/*
 * Converts between interleaved PCM blocks (8-bit unsigned or 16-bit little-endian signed, one or
 * two channels) and 16-bit mono samples. toMono16 first checks the format with isSupportedPcm and
 * then averages each frame's channels into one sample. appendFromMono16 writes each sample back
 * out, copying it to every channel.
 */
#include "media/wave/pcm_convert.h"

namespace orvane::media::wave {

bool isSupportedPcm(const WaveFormat& f) {
    // The block_align test makes the frame stride equal the bytes decoded per frame; for example,
    // stereo 16-bit must have block_align 4.
    return f.format_tag == WAVE_FORMAT_PCM && (f.bits_per_sample == 8 || f.bits_per_sample == 16) &&
           (f.channels == 1 || f.channels == 2) && f.samples_per_sec >= 1000 &&
           f.samples_per_sec <= 192000 && f.block_align == f.channels * f.bits_per_sample / 8;
}

std::vector<int16_t> toMono16(std::span<const uint8_t> block, const WaveFormat& format) {
    std::vector<int16_t> out;
    if (!isSupportedPcm(format)) {
        return out;
    }
    const size_t frames = block.size() / format.block_align;
    out.reserve(frames);
    for (size_t i = 0; i < frames; ++i) {
        const uint8_t* frame = block.data() + i * format.block_align;
        int sum = 0;
        for (int c = 0; c < format.channels; ++c) {
            if (format.bits_per_sample == 8) {
                // Moves unsigned 8-bit values centred on 128 into the 16-bit range: 0 becomes
                // -32768 and 255 becomes 32512.
                sum += (int(frame[c]) - 128) * 256;
            } else {
                sum += int16_t(uint16_t(frame[2 * c] | (frame[2 * c + 1] << 8)));
            }
        }
        // Integer division truncates toward zero, so stereo samples 3 and 4 give 7 / 2 = 3.
        out.push_back(int16_t(sum / format.channels));
    }
    return out;
}

void appendFromMono16(std::span<const int16_t> samples, const WaveFormat& format,
                      std::vector<uint8_t>& out) {
    for (const int16_t sample : samples) {
        for (int c = 0; c < format.channels; ++c) {
            if (format.bits_per_sample == 8) {
                // Keeps the top byte and shifts it back to unsigned: -32768 gives 0 and 32767
                // gives 255.
                out.push_back(uint8_t((sample >> 8) + 128));
            } else {
                // Little-endian order, so the low byte goes first.
                out.push_back(uint8_t(uint16_t(sample) & 0xFF));
                out.push_back(uint8_t(uint16_t(sample) >> 8));
            }
        }
    }
}

}  // namespace orvane::media::wave
