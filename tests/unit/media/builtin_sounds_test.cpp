// The generated built-in sounds: sizes and formats, the DTMF pair of every key tone and the
// ring-back cadence.
#include <gtest/gtest.h>

#include "media/builtin_sounds.h"
#include "media/wave/pcm_convert.h"
#include "media/wave/riff_reader.h"
#include "support/audio_check.h"

namespace orvane::media {
namespace {

struct KeyToneCase {
    char key;
    int resource_id;
    double low_hz;
    double high_hz;
};

constexpr KeyToneCase kKeyTones[] = {
    {'1', 143, 697, 1209}, {'2', 144, 697, 1336}, {'3', 145, 697, 1477}, {'4', 146, 770, 1209},
    {'5', 147, 770, 1336}, {'6', 148, 770, 1477}, {'7', 149, 852, 1209}, {'8', 150, 852, 1336},
    {'9', 151, 852, 1477}, {'0', 155, 941, 1336}, {'#', 152, 941, 1477}, {'*', 167, 941, 1209},
};

constexpr double kDtmfFrequencies[] = {697, 770, 852, 941, 1209, 1336, 1477};

TEST(BuiltinSoundsTest, EveryKeyToneIsItsDtmfPairIn1768Bytes) {
    for (const auto& c : kKeyTones) {
        SCOPED_TRACE(std::string("key ") + c.key);
        EXPECT_EQ(KeyToneResource(c.key), c.resource_id);
        const auto file = FindWaveResource(c.resource_id);
        ASSERT_EQ(file.size(), 1768u);
        const auto wave = wave::parseRiffWave(file, nullptr);
        ASSERT_TRUE(wave);
        EXPECT_EQ(wave->format, wave::WaveFormat::pcm(8012, 16, 1));
        ASSERT_EQ(wave->data.size(), 1602u);
        const auto samples = wave::toMono16(wave->data, wave->format);
        // Played at 8000 Hz, the two frequencies of the key stand out and no other does.
        for (const double f : kDtmfFrequencies) {
            const double level = test::toneAmplitude(samples, f, 8000);
            if (f == c.low_hz || f == c.high_hz) {
                EXPECT_GT(level, 5000) << f << " Hz";
            } else {
                EXPECT_LT(level, 800) << f << " Hz";
            }
        }
    }
    EXPECT_EQ(KeyToneResource('A'), 0);
}

TEST(BuiltinSoundsTest, RingBackIsOneSecondOn3Point3OffTwiceAt11025Hz) {
    const auto file = FindWaveResource(IDR_WAVE_RING);
    const auto wave = wave::parseRiffWave(file, nullptr);
    ASSERT_TRUE(wave);
    EXPECT_EQ(wave->format, wave::WaveFormat::pcm(11025, 16, 1));
    const auto samples = wave::toMono16(wave->data, wave->format);
    EXPECT_NEAR(double(samples.size()) / 11025, 8.6, 0.01);
    // Levels of 100 ms slices: sound for the first 10 of every 43.
    for (size_t slice = 0; slice < 86; ++slice) {
        const std::span<const int16_t> part(samples.data() + slice * 1102, 1102);
        SCOPED_TRACE(slice);
        if (slice % 43 < 10) {
            EXPECT_GT(test::toneAmplitude(part, 425, 11025), 4000);
        } else if (slice % 43 > 10) {  // slice 10 holds the end of the burst
            EXPECT_LT(test::rmsLevel(part), 1);
        }
    }
}

TEST(BuiltinSoundsTest, UnknownResourceIsEmpty) {
    EXPECT_TRUE(FindWaveResource(999).empty());
}

}  // namespace
}  // namespace orvane::media
