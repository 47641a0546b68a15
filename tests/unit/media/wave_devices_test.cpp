// The wave devices on the media library's file backend: what an output plays is what the
// backend's speaker file receives, in real time; an input delivers the backend's microphone in
// the format asked for.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "media/wave/pcm_convert.h"
#include "media/wave/wave_device.h"
#include "mediaengine/file_audio.h"
#include "mediaengine/wav_file.h"
#include "support/temp_dir.h"

namespace orvane::media::wave {
namespace {

using namespace std::chrono_literals;

class WaveDevicesTest : public ::testing::Test {
  protected:
    std::unique_ptr<WaveSystem> make(const std::filesystem::path& in = {}) {
        return makeWaveSystem(std::make_unique<mediaengine::FileAudioBackend>(in, speaker_));
    }
    std::vector<int16_t> heard() {
        auto audio = mediaengine::readWavFile(speaker_, nullptr);
        return audio ? audio->samples : std::vector<int16_t>{};
    }

    test::TempDir dir_;
    const std::filesystem::path speaker_ = dir_.path() / "speaker.wav";
};

TEST_F(WaveDevicesTest, OutputPlaysTheBlockMixedToMonoAndReportsTheEnd) {
    auto waves = make();
    ASSERT_EQ(waves->outputCount(), 1);
    ASSERT_EQ(waves->inputCount(), 1);
    std::unique_ptr<WaveOut> out;
    const auto format = WaveFormat::pcm(8000, 8, 2);
    ASSERT_EQ(waves->openOutput(0, format, &out), MMSYSERR_NOERROR);
    // 8-bit stereo: left and right average to the mono sample.
    auto block = std::make_shared<std::vector<uint8_t>>();
    for (int i = 0; i < 400; ++i) {
        block->push_back(uint8_t(128 + i % 50));
        block->push_back(uint8_t(128 + i % 50 + 2));
    }
    std::atomic<bool> done{false};
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(out->write(block, false, [&] { done = true; }), MMSYSERR_NOERROR);
    EXPECT_EQ(out->write(block, false, nullptr), WAVERR_STILLPLAYING);
    while (!done && std::chrono::steady_clock::now() - started < 2s) {
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_TRUE(done);
    // 400 samples at 8000 Hz last 50 ms: the end is reported in real time, not at once.
    EXPECT_GE(std::chrono::steady_clock::now() - started, 40ms);
    out.reset();
    const auto samples = heard();
    ASSERT_GE(samples.size(), 400u);
    for (size_t i = 0; i < 400; ++i) {
        ASSERT_EQ(samples[i], int16_t((int(i % 50) + 1) * 256)) << i;
    }
}

TEST_F(WaveDevicesTest, LoopRepeatsWithoutGapsUntilReset) {
    auto waves = make();
    std::unique_ptr<WaveOut> out;
    ASSERT_EQ(waves->openOutput(0, WaveFormat::pcm(8000, 16, 1), &out), MMSYSERR_NOERROR);
    // 37 samples: the loop wraps inside frames.
    std::vector<int16_t> pattern(37);
    for (size_t i = 0; i < pattern.size(); ++i) {
        pattern[i] = int16_t(100 * (i + 1));
    }
    std::vector<uint8_t> bytes;
    appendFromMono16(pattern, WaveFormat::pcm(8000, 16, 1), bytes);
    std::atomic<bool> done{false};
    ASSERT_EQ(out->write(std::make_shared<std::vector<uint8_t>>(bytes), true, [&] { done = true; }),
              MMSYSERR_NOERROR);
    std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(done);
    const auto reset_at = std::chrono::steady_clock::now();
    out->reset();
    EXPECT_LT(std::chrono::steady_clock::now() - reset_at, 50ms) << "reset stops at once";
    EXPECT_TRUE(done);
    out.reset();
    const auto samples = heard();
    ASSERT_GT(samples.size(), 37u * 10);
    // Every sample follows the pattern: no silence where the loop wraps.
    for (size_t i = 0; i < samples.size(); ++i) {
        ASSERT_EQ(samples[i], pattern[i % 37]) << i;
    }
}

TEST_F(WaveDevicesTest, RefusesUnknownDevicesAndFormats) {
    auto waves = make();
    std::unique_ptr<WaveOut> out;
    EXPECT_EQ(waves->openOutput(1, WaveFormat::pcm(8000, 16, 1), &out), MMSYSERR_BADDEVICEID);
    EXPECT_EQ(waves->openOutput(-1, WaveFormat::pcm(8000, 16, 1), &out), MMSYSERR_NOERROR)
        << "the wave mapper is the default device";
    EXPECT_EQ(waves->openOutput(0, WaveFormat::pcm(8000, 24, 1), &out), WAVERR_BADFORMAT);
    auto odd = WaveFormat::pcm(8000, 16, 1);
    odd.block_align = 3;
    EXPECT_EQ(waves->openOutput(0, odd, &out), WAVERR_BADFORMAT);
    std::unique_ptr<WaveIn> in;
    EXPECT_EQ(waves->openInput(2, WaveFormat::pcm(8000, 16, 1), &in), MMSYSERR_BADDEVICEID);
}

TEST_F(WaveDevicesTest, InputRecordsTheMicrophoneInTheFormatAskedFor) {
    const auto mic = dir_.path() / "mic.wav";
    {
        auto writer = mediaengine::WavWriter::create(mic, 11025, 1, nullptr);
        ASSERT_TRUE(writer);
        std::vector<int16_t> samples(11025, 4096);
        ASSERT_TRUE(writer->write(samples));
    }
    auto waves = make(mic);
    std::unique_ptr<WaveIn> in;
    ASSERT_EQ(waves->openInput(0, WaveFormat::pcm(11025, 8, 2), &in), MMSYSERR_NOERROR);
    std::vector<uint8_t> buffer(1000);
    std::atomic<size_t> reported{0};
    ASSERT_EQ(in->start(buffer, [&](size_t bytes) { reported = bytes; }), MMSYSERR_NOERROR);
    // 1000 bytes of 8-bit stereo are 500 samples, about 45 ms.
    const auto started = std::chrono::steady_clock::now();
    while (reported == 0 && std::chrono::steady_clock::now() - started < 2s) {
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(reported, 1000u);
    EXPECT_EQ(in->stop(), 1000u);
    // 4096 in 16 bits is 128 + 16 in unsigned 8 bits, on both channels.
    EXPECT_EQ(buffer[500], 144);
    EXPECT_EQ(buffer[501], 144);
}

}  // namespace
}  // namespace orvane::media::wave
