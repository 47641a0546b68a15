// The tone player on a private PulseAudio daemon: a key tone cut short by the next key, the
// ring on the chosen sink, and the microphone test on a null source.
#include <gtest/gtest.h>

#include "media/builtin_sounds.h"
#include "media/play_wave.h"
#include "media/recording.h"
#include "mediaengine/pulse_audio.h"
#include "support/audio_check.h"
#include "support/pulse_daemon.h"

namespace orvane::media {
namespace {

using namespace std::chrono_literals;

constexpr int kRate = 8000;

class PulseTonesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!pulse_.ok()) {
            GTEST_SKIP() << pulse_.why();
        }
        waves_ = wave::makeWaveSystem(std::make_unique<mediaengine::PulseAudioBackend>());
    }

    // Runs the owner's side for a while: each message posted to the player's window is handed
    // to it, as the main window does.
    void pump(CPlayWave& player, std::chrono::milliseconds duration) {
        const auto until = std::chrono::steady_clock::now() + duration;
        while (std::chrono::steady_clock::now() < until) {
            if (auto message = window_.take(5ms)) {
                player.WindowProc(message->msg, message->wParam, message->lParam);
            }
        }
    }

    // How long, in samples, a frequency of a known amplitude sounded in the recording.
    static double soundedSamples(std::span<const int16_t> heard, double frequency_hz,
                                 double amplitude) {
        return test::toneAmplitude(heard, frequency_hz, kRate) * double(heard.size()) / amplitude;
    }

    test::PulseDaemon pulse_;
    std::unique_ptr<wave::WaveSystem> waves_;
    platform::RecordingTarget window_;
    platform::RecordingMessageBox boxes_;
};

TEST_F(PulseTonesTest, KeyToneIsCutShortByTheNextKeyWhichPlaysInFull) {
    test::SinkMonitor monitor("orvane_b");
    ASSERT_TRUE(monitor.ok());
    CPlayWave player("Orvane-Speaker-B", *waves_, &window_, boxes_, nullptr);
    ASSERT_EQ(player.DeviceIndex(), 1);
    const size_t start = monitor.position();
    ASSERT_TRUE(player.PlayTone(KeyToneResource('5')));
    std::this_thread::sleep_for(20ms);
    ASSERT_TRUE(player.PlayTone(KeyToneResource('6')));
    pump(player, 600ms);
    EXPECT_FALSE(player.TonePlaying());
    const auto heard = monitor.recordFrom(start, kRate);
    // "5" is 770 + 1336 Hz, "6" is 770 + 1477 Hz; a whole key tone is 801 samples.
    const double five = soundedSamples(heard, 1336, 7000);
    const double six = soundedSamples(heard, 1477, 7000);
    EXPECT_NEAR(six, 801, 120) << "the newer key plays in full";
    EXPECT_GT(five, 100) << "the first key sounded";
    EXPECT_LT(five, 0.85 * six) << "the first key was not cut short";
}

TEST_F(PulseTonesTest, RingLoopsOnTheChosenSinkUntilStopped) {
    test::SinkMonitor monitor_a("orvane_a");
    test::SinkMonitor monitor_b("orvane_b");
    ASSERT_TRUE(monitor_a.ok() && monitor_b.ok());
    CPlayWave player("Orvane-Speaker-A", *waves_, &window_, boxes_, nullptr);
    const size_t start_a = monitor_a.position();
    const size_t start_b = monitor_b.position();
    ASSERT_TRUE(player.PlayRing(IDR_WAVE_RING));
    // The first second of the ring: 425 Hz.
    const auto heard = monitor_a.recordFrom(start_a, kRate);
    EXPECT_GT(test::toneAmplitude({heard.data() + kRate / 2, kRate / 4}, 425, kRate), 4000);
    EXPECT_LT(test::rmsLevel(monitor_b.recordFrom(start_b, kRate)), 10);
    player.StopRing();
    EXPECT_FALSE(player.RingPlaying());
    const size_t stopped = monitor_a.position();
    const auto after = monitor_a.recordFrom(stopped, kRate / 2);
    EXPECT_LT(test::rmsLevel({after.data() + kRate / 4, kRate / 4}), 10);
}

TEST_F(PulseTonesTest, MicrophoneTestRecordsAndPlaysBackOnTheDevicesOfOneNumber) {
    CRecording recorder(&window_, 0, *waves_, boxes_, "Orvane");
    ASSERT_TRUE(recorder.StartRecording(0));
    EXPECT_EQ(recorder.Format(), wave::WaveFormat::pcm(8000, 16, 1));
    std::this_thread::sleep_for(300ms);
    recorder.StopRecording();
    EXPECT_GT(recorder.RecordedBytes(), 1000u);
    EXPECT_LT(recorder.RecordedBytes(), CRecording::kBufferBytes);
    ASSERT_TRUE(recorder.PlayRecording());
    EXPECT_TRUE(window_.waitFor(wave::MM_WOM_DONE, 3s)) << "playback reports its end";
    recorder.StopPlayback();
    EXPECT_FALSE(recorder.Busy());
}

}  // namespace
}  // namespace orvane::media
