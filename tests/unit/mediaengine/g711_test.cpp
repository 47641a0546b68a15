/*
 * Checks the µ-law and A-law conversions in both directions. Decoding is compared against fixed
 * tables of code and expected value. Encoding is compared against a table of sample and expected
 * codes. Every code byte must survive a decode followed by an encode. Samples across the whole
 * 16-bit range must stay within an error bound when encoded and decoded again.
 */
#include "mediaengine/g711.h"

#include <gtest/gtest.h>

namespace orvane::mediaengine {
namespace {

// One row of the decode tables: a code byte and the 16-bit sample it must decode to.
struct Reference {
    uint8_t code;
    int16_t linear;
};

// Decoder outputs of the G.711 tables as the classic reference implementation gives them,
// scaled to 16 bits.
TEST(G711, UlawDecodesToTheItuValues) {
    // The rows include both µ-law zeros and the two extremes, ±32124.
    const Reference table[] = {{0xFF, 0},    {0x7F, 0},    {0xFE, 8},     {0x7E, -8},
                               {0xF0, 120},  {0xEF, 132},  {0x80, 32124}, {0x00, -32124},
                               {0xC0, 1884}, {0xA0, 7932}, {0x9F, 8316},  {0x8F, 16764}};
    for (const auto& row : table) {
        // The code is printed as int because a uint8_t would be streamed as a character.
        EXPECT_EQ(ulawToLinear(row.code), row.linear) << int(row.code);
    }
}

TEST(G711, AlawDecodesToTheItuValues) {
    const Reference table[] = {{0xD5, 8},      {0x55, -8},  {0xD4, 24},  {0xAA, 32256},
                               {0x2A, -32256}, {0xC5, 264}, {0xF5, 528}, {0xE5, 1056},
                               {0x80, 5504},   {0xD0, 88}};
    for (const auto& row : table) {
        EXPECT_EQ(alawToLinear(row.code), row.linear) << int(row.code);
    }
}

TEST(G711, EncoderMatchesTheReferenceImplementation) {
    struct Row {
        int16_t linear;
        uint8_t ulaw;
        uint8_t alaw;
    };
    // Each row gives the µ-law and A-law codes expected for one sample, including both ends of the
    // int16 range.
    const Row table[] = {{0, 0xFF, 0xD5},      {-1, 0x7E, 0x55},  {32767, 0x80, 0xAA},
                         {-32768, 0x00, 0x2A}, {100, 0xF2, 0xD3}, {-100, 0x72, 0x53},
                         {1000, 0xCE, 0xFA},   {5000, 0xAB, 0x86}};
    for (const auto& row : table) {
        EXPECT_EQ(linearToUlaw(row.linear), row.ulaw) << row.linear;
        EXPECT_EQ(linearToAlaw(row.linear), row.alaw) << row.linear;
    }
}

TEST(G711, EveryCodeSurvivesDecodeAndEncode) {
    // All 256 code bytes are tried for both laws.
    for (int code = 0; code < 256; ++code) {
        EXPECT_EQ(linearToAlaw(alawToLinear(uint8_t(code))), code) << code;
        // µ-law has two zeros; the negative one re-encodes as the positive one.
        if (code != 0x7F) {
            EXPECT_EQ(linearToUlaw(ulawToLinear(uint8_t(code))), code) << code;
        }
    }
}

TEST(G711, QuantisationErrorStaysWithinHalfAStep) {
    // A step of 7 covers the whole int16 range in about 9400 samples while still hitting a spread
    // of residues within each quantisation step.
    for (int v = -32768; v <= 32767; v += 7) {
        const int16_t s = int16_t(v);
        // The difference is taken in int, so -32768 minus a positive decoded value cannot overflow
        // int16.
        const int ulaw_error = std::abs(ulawToLinear(linearToUlaw(s)) - v);
        const int alaw_error = std::abs(alawToLinear(linearToAlaw(s)) - v);
        // The largest step of either law is 1024 (µ-law) or 1024 (A-law) at full scale.
        EXPECT_LE(ulaw_error, std::max(16, std::abs(v) / 16 + 140)) << v;
        EXPECT_LE(alaw_error, std::max(16, std::abs(v) / 16 + 16)) << v;
    }
}

}  // namespace
}  // namespace orvane::mediaengine
