// CRecording on stand-in input devices: the order in which formats are tried, the buffer, and
// playback of exactly the bytes recorded in the recording's format.
#include <gtest/gtest.h>

#include "media/recording.h"
#include "platform/message_box.h"
#include "support/fake_wave_system.h"

namespace orvane::media {
namespace {

using test::OutputEvent;
using wave::WaveFormat;
using namespace std::chrono_literals;

// window_ receives the messages the recorder posts, boxes_ records message boxes and waves_
// supplies the input and output devices.
class RecordingTest : public ::testing::Test {
  protected:
    std::unique_ptr<CRecording> make() {
        return std::make_unique<CRecording>(&window_, 0, waves_, boxes_, "Orvane");
    }

    test::FakeWaveSystem waves_;
    platform::RecordingTarget window_;
    platform::RecordingMessageBox boxes_;
};

TEST_F(RecordingTest, DeviceOfOnly11025Hz16BitMonoOpensOnTheThirdFormatAndPlaysBackInIt) {
    const WaveFormat only = WaveFormat::pcm(11025, 16, 1);
    // The input entry gives, in order, a name, the standard formats it lists, the formats it
    // actually opens, the error returned for any other format and the number of bytes it records.
    waves_.inputs = {
        {"Mic", wave::WAVE_FORMAT_ALL_STANDARD, {only}, wave::MMSYSERR_NOTSUPPORTED, 12345}};
    waves_.outputs = {{"Speakers"}};
    auto recorder = make();
    ASSERT_TRUE(recorder->StartRecording(0));
    // Formats are tried in the recorder's order until one opens: 8000 Hz 16-bit and 11025 Hz 8-bit
    // are refused as not supported, so the third one is used.
    EXPECT_EQ(waves_.input_attempts, (std::vector<WaveFormat>{WaveFormat::pcm(8000, 16, 1),
                                                              WaveFormat::pcm(11025, 8, 1), only}));
    EXPECT_EQ(recorder->Format(), only);
    // 11025 samples per second times 2 bytes times 1 channel gives 22050 bytes per second and a
    // block align of 2.
    EXPECT_EQ(recorder->Format().avg_bytes_per_sec, 22050u);
    EXPECT_EQ(recorder->Format().block_align, 2);
    EXPECT_TRUE(recorder->Busy());

    recorder->StopRecording();
    EXPECT_FALSE(recorder->Busy());
    // The MM_WIM_DATA message posted to the window carries the same count in lParam.
    EXPECT_EQ(recorder->RecordedBytes(), 12345u);
    const auto data = window_.waitFor(wave::MM_WIM_DATA, 0ms);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->lParam, 12345);

    ASSERT_TRUE(recorder->PlayRecording());
    const auto opens = waves_.eventsOf(OutputEvent::Open);
    ASSERT_EQ(opens.size(), 1u);
    EXPECT_EQ(opens[0].format, only);
    const auto writes = waves_.eventsOf(OutputEvent::Write);
    ASSERT_EQ(writes.size(), 1u);
    ASSERT_EQ(writes[0].block.size(), 12345u) << "only the bytes recorded, not the whole buffer";
    // 100 * 7 + 1 = 701, which is 189 in 8 bits; matching it shows that the recorded bytes
    // themselves are what gets played.
    EXPECT_EQ(writes[0].block[100], uint8_t(100 * 7 + 1));

    waves_.finishOutput();
    // The completion is posted to the window; the recorder does not consume it itself.
    EXPECT_TRUE(window_.waitFor(wave::MM_WOM_DONE, 0ms));
    recorder->StopPlayback();
    EXPECT_FALSE(recorder->Busy());
}

TEST_F(RecordingTest, FormatsTheDeviceDoesNotListAreSkipped) {
    const WaveFormat only = WaveFormat::pcm(11025, 16, 1);
    // The device lists only one standard format, so of the standard formats only that one is
    // tried; 8000 Hz 16-bit mono is still tried first.
    waves_.inputs = {{"Mic", wave::WAVE_FORMAT_1M16, {only}, wave::MMSYSERR_NOTSUPPORTED, 10}};
    auto recorder = make();
    ASSERT_TRUE(recorder->StartRecording(0));
    EXPECT_EQ(waves_.input_attempts, (std::vector<WaveFormat>{WaveFormat::pcm(8000, 16, 1), only}));
}

TEST_F(RecordingTest, EveryFormatIsTriedInOrderBeforeGivingUp) {
    waves_.inputs = {{"Mic", wave::WAVE_FORMAT_ALL_STANDARD, {}, wave::MMSYSERR_NOTSUPPORTED, 0}};
    auto recorder = make();
    EXPECT_FALSE(recorder->StartRecording(0));
    // 17 attempts: 8000 Hz 16-bit mono first, then twelve formats with mono before stereo, then a
    // closing group of four 8000 Hz formats that repeats the first.
    const std::vector<WaveFormat> expected = {
        WaveFormat::pcm(8000, 16, 1),  WaveFormat::pcm(11025, 8, 1),  WaveFormat::pcm(11025, 16, 1),
        WaveFormat::pcm(22050, 8, 1),  WaveFormat::pcm(22050, 16, 1), WaveFormat::pcm(44100, 8, 1),
        WaveFormat::pcm(44100, 16, 1), WaveFormat::pcm(11025, 8, 2),  WaveFormat::pcm(11025, 16, 2),
        WaveFormat::pcm(22050, 8, 2),  WaveFormat::pcm(22050, 16, 2), WaveFormat::pcm(44100, 8, 2),
        WaveFormat::pcm(44100, 16, 2), WaveFormat::pcm(8000, 16, 1),  WaveFormat::pcm(8000, 16, 2),
        WaveFormat::pcm(8000, 8, 1),   WaveFormat::pcm(8000, 8, 2),
    };
    EXPECT_EQ(waves_.input_attempts, expected);
    EXPECT_FALSE(recorder->Busy());
    EXPECT_TRUE(boxes_.shown().empty()) << "the failure is silent";
}

TEST_F(RecordingTest, AnotherErrorThanNotSupportedEndsTheAttempts) {
    waves_.inputs = {{"Mic", wave::WAVE_FORMAT_ALL_STANDARD, {}, wave::MMSYSERR_ALLOCATED, 0}};
    auto recorder = make();
    EXPECT_FALSE(recorder->StartRecording(0));
    // An error other than not supported stops the search after the first attempt.
    EXPECT_EQ(waves_.input_attempts.size(), 1u);
    // Only one input exists, so index 5 fails.
    EXPECT_FALSE(recorder->StartRecording(5)) << "no such device";
}

TEST_F(RecordingTest, NothingRecordedPlaysNothing) {
    // The device lists no standard formats, but it opens 8000 Hz 16-bit mono on the first try and
    // records 0 bytes, so PlayRecording refuses and no output is opened.
    waves_.inputs = {{"Mic", 0, {WaveFormat::pcm(8000, 16, 1)}, wave::MMSYSERR_NOTSUPPORTED, 0}};
    waves_.outputs = {{"Speakers"}};
    auto recorder = make();
    ASSERT_TRUE(recorder->StartRecording(0));
    recorder->StopRecording();
    EXPECT_FALSE(recorder->PlayRecording());
    EXPECT_TRUE(waves_.events.empty());
}

TEST_F(RecordingTest, BufferHolds50000Bytes) {
    // The device would deliver a million bytes, but the recorded count stops at the buffer size.
    waves_.inputs = {
        {"Mic", 0, {WaveFormat::pcm(8000, 16, 1)}, wave::MMSYSERR_NOTSUPPORTED, 1000000}};
    auto recorder = make();
    ASSERT_TRUE(recorder->StartRecording(0));
    recorder->StopRecording();
    EXPECT_EQ(recorder->RecordedBytes(), CRecording::kBufferBytes);
    EXPECT_EQ(CRecording::kBufferBytes, 50000u);
}

}  // namespace
}  // namespace orvane::media
