// The ALSA backend on ALSA's own software devices, so it runs where there is no sound card:
// "file:" writes what is played to a raw file, "null" takes the place of a microphone.

#include <gtest/gtest.h>

#include <cstring>

#include "mediaengine/alsa_audio.h"
#include "support/audio_check.h"
#include "support/temp_dir.h"

namespace orvane::mediaengine {
namespace {

// The ALSA file device writes what is played to a raw file, and the test skips when that device
// cannot be opened.
TEST(AlsaBackendTest, PlayedFramesReachTheDevice) {
    test::TempDir tmp;
    const auto raw = tmp.path() / "played.raw";
    AlsaAudioBackend alsa;
    const AudioFormat format{8000, 160};
    std::string error;
    auto playback = alsa.openPlayback("file:'" + raw.string() + "',raw", format, &error);
    if (!playback) {
        GTEST_SKIP() << "ALSA's file device is not available: " << error;
    }
    const auto tone = test::sineTone(700, 8000, format.sample_rate_hz, 8000);
    // Writes whole 160-sample frames: 8000 samples make 50 writes.
    for (size_t at = 0; at + 160 <= tone.size(); at += 160) {
        ASSERT_TRUE(playback->write(std::span(tone).subspan(at, 160)));
    }
    // Destroying the playback before reading makes the file's size final.
    playback.reset();
    const std::string bytes = test::readFile(raw);
    ASSERT_EQ(bytes.size(), tone.size() * sizeof(int16_t));
    std::vector<int16_t> played(tone.size());
    // The raw file holds native 16-bit samples, so it is copied straight into int16_t.
    std::memcpy(played.data(), bytes.data(), bytes.size());
    EXPECT_GT(test::toneAmplitude(played, 700, format.sample_rate_hz), 4000);
}

// Five whole 80-sample reads from the null device must succeed.
TEST(AlsaBackendTest, CaptureReadsWholeFramesAndBadDevicesAreRefused) {
    AlsaAudioBackend alsa;
    std::string error;
    auto capture = alsa.openCapture("null", AudioFormat{8000, 80}, &error);
    if (!capture) {
        GTEST_SKIP() << "ALSA's null device is not available: " << error;
    }
    std::vector<int16_t> frame(80);
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(capture->read(frame));
    }
    // An unknown device name yields nullptr and a non-empty error message.
    EXPECT_EQ(alsa.openPlayback("no-such-device-here", AudioFormat{}, &error), nullptr);
    EXPECT_FALSE(error.empty());
    for (const auto& device : alsa.devices()) {
        EXPECT_NE(device.name, "null") << "the silent device is not offered to the user";
    }
}

}  // namespace
}  // namespace orvane::mediaengine
