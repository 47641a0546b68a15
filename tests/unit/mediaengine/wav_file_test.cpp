/*
 * Tests for the WAV reader and writer: a written file is read back, a hand-built 8-bit stereo file
 * is parsed and downmixed, and malformed input is rejected with an error text.
 */
#include "mediaengine/wav_file.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace orvane::mediaengine {
namespace {

TEST(WavFile, WrittenSamplesReadBack) {
    test::TempDir dir;
    const auto file = dir.path() / "a.wav";
    const std::vector<int16_t> samples = {0, 1, -1, 32767, -32768, 1234};
    {
        // The writer is 8000 Hz mono. It is null on failure and closes when this scope ends.
        auto writer = WavWriter::create(file, 8000, 1, nullptr);
        ASSERT_TRUE(writer);
        ASSERT_TRUE(writer->write({samples.data(), 3}));
        ASSERT_TRUE(writer->write({samples.data() + 3, 3}));
        // The header is current even before the writer closes.
        const auto partial = readWavFile(file, nullptr);
        ASSERT_TRUE(partial);
        EXPECT_EQ(partial->samples, samples);
    }
    const auto audio = readWavFile(file, nullptr);
    ASSERT_TRUE(audio);
    EXPECT_EQ(audio->sample_rate_hz, 8000);
    EXPECT_EQ(audio->channels, 1);
    EXPECT_EQ(audio->samples, samples);
}

TEST(WavFile, StereoAndEightBitFilesAreUnderstood) {
    // 8-bit stereo at 11025 Hz, with an odd-sized chunk before the data.
    std::string bytes = "RIFF....WAVEfmt ";
    // Format 1 (PCM), two channels, 0x2B11 = 11025 Hz, 0x5622 = 22050 bytes per second, block
    // align 2, and 8 bits per sample.
    const uint8_t fmt[] = {16, 0, 0, 0, 1, 0, 2, 0, 0x11, 0x2B, 0, 0, 0x22, 0x56, 0, 0, 2, 0, 8, 0};
    bytes.append(reinterpret_cast<const char*>(fmt), sizeof(fmt));
    // A three-byte chunk is followed by one pad byte, so the parser must round odd chunk sizes up
    // to reach the data chunk.
    bytes += std::string("LIST\x03\x00\x00\x00xyz\x00", 12);
    bytes += std::string("data\x04\x00\x00\x00\x80\xFF\x00\x80", 12);
    const auto audio =
        parseWav({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, nullptr);
    ASSERT_TRUE(audio);
    EXPECT_EQ(audio->channels, 2);
    EXPECT_EQ(audio->sample_rate_hz, 11025);
    // Unsigned 8-bit samples are centred on 0x80 and shifted up by 8: 0x80 becomes 0, 0xFF becomes
    // 127 << 8, and 0x00 becomes -128 << 8. toMono averages each pair, e.g. (0 + (127 << 8)) / 2 =
    // 127 << 7.
    EXPECT_EQ(audio->samples, (std::vector<int16_t>{0, 127 << 8, -128 << 8, 0}));
    EXPECT_EQ(toMono(*audio), (std::vector<int16_t>{127 << 7, -128 << 7}));
}

TEST(WavFile, BrokenFilesGiveAnErrorNotAudio) {
    // The cases are no bytes, a form type other than WAVE, data with no format chunk, and a format
    // chunk with code 3 that declares 16 bytes but carries four.
    const std::vector<std::string> cases = {
        "",
        "RIFF\x04\x00\x00\x00WAVX",
        std::string("RIFF\x04\x00\x00\x00WAVEdata\x02\x00\x00\x00\x01\x02", 22),  // no format
        std::string("RIFF\x04\x00\x00\x00WAVEfmt \x10\x00\x00\x00\x03\x00\x01\x00", 24),
    };
    for (const auto& bytes : cases) {
        std::string error;
        EXPECT_FALSE(
            parseWav({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, &error));
        EXPECT_FALSE(error.empty());
    }
    std::string error;
    // A file that cannot be opened reports exactly this text.
    EXPECT_FALSE(readWavFile("/nonexistent/x.wav", &error));
    EXPECT_EQ(error, "cannot open file");
}

}  // namespace
}  // namespace orvane::mediaengine
