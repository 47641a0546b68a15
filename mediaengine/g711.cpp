#include "mediaengine/g711.h"

namespace orvane::mediaengine {
namespace {

constexpr int kUlawBias = 0x84;
constexpr int kUlawClip = 32635;

// Position of the highest set bit of a 15-bit magnitude above bit 7, 0 to 7.
int segmentOf(int magnitude) {
    int segment = 0;
    for (int v = magnitude >> 8; v != 0 && segment < 7; v >>= 1) {
        ++segment;
    }
    return segment;
}

}  // namespace

uint8_t linearToUlaw(int16_t sample) {
    int value = sample;
    const int sign = value < 0 ? 0x80 : 0;
    if (value < 0) {
        value = -value;
    }
    if (value > kUlawClip) {
        value = kUlawClip;
    }
    value += kUlawBias;
    const int exponent = segmentOf(value);
    const int mantissa = (value >> (exponent + 3)) & 0x0F;
    return uint8_t(~(sign | exponent << 4 | mantissa));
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
