/*
 * Converts between 16-bit linear samples and 8-bit G.711 codes. Each encoder drops low bits to the
 * law's magnitude width, finds the segment from the highest set bit, and packs segment, four
 * mantissa bits and sign. Each decoder rebuilds a value inside that step and scales it back to 16
 * bits.
 */
#include "mediaengine/g711.h"

#include <algorithm>

namespace orvane::mediaengine {
namespace {

constexpr int kUlawBias = 0x84;
constexpr int kUlawClip14 = 8159;
constexpr int kUlawBias14 = 0x21;

// The segment of a biased 14-bit magnitude: where its highest set bit lies above bit 5 (0-8).
int segmentOf(int magnitude) {
    int segment = 0;
    // Example: magnitude 283 shifts to 4, then halves to 2, 1 and 0, so its segment is 3.
    for (int v = magnitude >> 6; v != 0 && segment < 8; v >>= 1) {
        ++segment;
    }
    return segment;
}

}  // namespace

// Example: 1000 becomes 250, biased 283, segment 3, mantissa 1, code 0x31, sent inverted as 0xCE;
// ulawToLinear(0xCE) gives 988.
uint8_t linearToUlaw(int16_t sample) {
    // µ-law quantises 14-bit magnitudes.
    int value = sample >> 2;
    int mask = 0xFF;
    if (value < 0) {
        value = -value;
        mask = 0x7F;
    }
    value = std::min(value, kUlawClip14) + kUlawBias14;
    const int segment = segmentOf(value);
    // Full scale lands past the last segment and takes its top code.
    const int code = segment > 7 ? 0x7F : segment << 4 | ((value >> (segment + 1)) & 0x0F);
    return uint8_t(code ^ mask);
}

int16_t ulawToLinear(uint8_t code) {
    const int inverted = ~code & 0xFF;
    const int exponent = (inverted >> 4) & 0x07;
    const int mantissa = inverted & 0x0F;
    const int magnitude = ((mantissa << 3) + kUlawBias) << exponent;
    return int16_t((inverted & 0x80) ? kUlawBias - magnitude : magnitude - kUlawBias);
}

uint8_t linearToAlaw(int16_t sample) {
    // A-law works on 13-bit magnitudes.
    int value = sample >> 3;
    int sign = 0x80;
    if (value < 0) {
        sign = 0;
        value = -value - 1;
    }
    if (value > 0x0FFF) {
        value = 0x0FFF;
    }
    int code;
    if (value < 32) {
        code = value >> 1;
    } else {
        int exponent = 1;
        // Example: 1000 becomes 125, exponent 2, mantissa 15, code 0x2F; with its sign that is
        // 0xAF, sent as 0xFA, which decodes to 1008.
        for (int v = value >> 5; v > 1; v >>= 1) {
            ++exponent;
        }
        code = exponent << 4 | ((value >> exponent) & 0x0F);
    }
    return uint8_t((sign | code) ^ 0x55);
}

int16_t alawToLinear(uint8_t code) {
    const int value = code ^ 0x55;
    const int exponent = (value >> 4) & 0x07;
    const int mantissa = value & 0x0F;
    int magnitude =
        exponent == 0 ? (mantissa << 4) + 8 : ((mantissa << 4) + 0x108) << (exponent - 1);
    return int16_t((value & 0x80) ? magnitude : -magnitude);
}

}  // namespace orvane::mediaengine
