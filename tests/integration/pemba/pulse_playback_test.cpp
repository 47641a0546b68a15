// The click-to-call object, created by class id, on a private PulseAudio daemon with two null
// sinks: its device list, a WAV file played to the chosen sink, and a loop stopped at once.
#include <gtest/gtest.h>

#include "pemba/icwebobj.h"
#include "platform/com/class_objects.h"
#include "support/audio_check.h"
#include "support/pemba_module.h"
#include "support/pulse_daemon.h"
#include "support/wave_bytes.h"

namespace orvane::pemba {
namespace {

using namespace platform::com;
using namespace std::chrono_literals;

constexpr int kRate = 8000;

class PembaPulseTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!pulse_.ok()) {
            GTEST_SKIP() << pulse_.why();
        }
        ::setenv("ORVANE_AUDIO", "pulse", 1);
        ASSERT_EQ(module_.registerServer(), S_OK);
        ASSERT_EQ(classes_.CreateInstance(CLSID_CWebObj, IID_ICWebObj, object_.put()), S_OK);
    }
    void TearDown() override {
        object_.reset();
        ::unsetenv("ORVANE_AUDIO");
    }

    // A WAV file of a sine tone, 16-bit mono at 8000 Hz.
    Bstr toneFile(const std::string& name, double frequency_hz, double seconds) {
        const auto samples = test::sineTone(frequency_hz, 9000, kRate, size_t(seconds * kRate));
        test::WaveBytes wave;
        wave.format(media::wave::WaveFormat::pcm(kRate, 16, 1), 18);
        wave.data({reinterpret_cast<const char*>(samples.data()), samples.size() * 2});
        const auto path = files_.path() / name;
        wave.write(path);
        return Bstr::fromUtf8(path.string());
    }
    int32_t indexOf(const std::string& name) {
        Bstr text = Bstr::fromUtf8(name);
        BSTR raw = text.get();
        int32_t index = 99;
        EXPECT_EQ(object_->GetDeviceIndex(&raw, &index), S_OK);
        return index;
    }

    test::PulseDaemon pulse_;
    test::TemporaryConfig config_;
    test::TempDir files_;
    test::PembaModule module_{PEMBA_LIBRARY};
    ComLibraries classes_{platform::RegistryStore::forUser(platform::Hive::ClassesRoot)};
    ComPtr<ICWebObj> object_;
};

TEST_F(PembaPulseTest, ListsTheSinksAsMixerDevices) {
    int32_t count = 0;
    ASSERT_EQ(object_->GetDeviceCount(&count), S_OK);
    ASSERT_EQ(count, 2);
    Bstr first;
    Bstr second;
    ASSERT_EQ(object_->GetDeviceName(0, first.put()), S_OK);
    ASSERT_EQ(object_->GetDeviceName(1, second.put()), S_OK);
    EXPECT_EQ(first.utf8(), "Orvane-Speaker-A");
    EXPECT_EQ(second.utf8(), "Orvane-Speaker-B");
    EXPECT_EQ(indexOf("Orvane-Speaker-B"), 1);
    EXPECT_EQ(indexOf("orvane-speaker-b"), -1);
    EXPECT_EQ(indexOf("Orvane-Mic"), -1) << "inputs are not mixer devices";
}

TEST_F(PembaPulseTest, WavFilePlayedToTheChosenSinkArrivesOnItsMonitorOnly) {
    test::SinkMonitor monitor_a("orvane_a");
    test::SinkMonitor monitor_b("orvane_b");
    ASSERT_TRUE(monitor_a.ok() && monitor_b.ok());
    const size_t start_a = monitor_a.position();
    const size_t start_b = monitor_b.position();
    const Bstr file = toneFile("tone.wav", 700, 1.5);
    ASSERT_EQ(object_->PlayWavFile(file.get(), uint32_t(indexOf("Orvane-Speaker-B"))), S_OK);
    const auto heard_b = monitor_b.recordFrom(start_b, kRate * 2);
    const auto heard_a = monitor_a.recordFrom(start_a, kRate * 2);
    ASSERT_EQ(heard_b.size(), size_t(kRate * 2));
    // The middle of the tone, clear of start-up latency.
    const std::span<const int16_t> middle(heard_b.data() + kRate / 2, kRate / 2);
    EXPECT_NEAR(test::toneAmplitude(middle, 700, kRate), 9000, 2000);
    EXPECT_LT(test::rmsLevel(heard_a), 10);
    EXPECT_EQ(object_->StopPlay(), S_OK);
}

TEST_F(PembaPulseTest, LoopRepeatsUntilStoppedAndStopsAtOnce) {
    test::SinkMonitor monitor("orvane_a");
    ASSERT_TRUE(monitor.ok());
    const Bstr file = toneFile("short.wav", 900, 0.3);
    const size_t start = monitor.position();
    ASSERT_EQ(object_->PlayWavFileLoop(file.get(), 0), S_OK);
    // Well past the end of the 0.3 s file, the tone still sounds (its level is not checked
    // closely: on a busy machine the sound server itself falls behind now and then).
    const auto looping = monitor.recordFrom(start, kRate);
    ASSERT_EQ(looping.size(), size_t(kRate));
    EXPECT_GT(test::toneAmplitude({looping.data() + kRate / 2, kRate / 2}, 900, kRate), 4500);

    ASSERT_EQ(object_->StopPlayLoop(), S_OK);
    // What the monitor still delivers after the stop is its own latency; then silence.
    const size_t stopped = monitor.position();
    const auto after = monitor.recordFrom(stopped, kRate);
    ASSERT_EQ(after.size(), size_t(kRate));
    EXPECT_LT(test::rmsLevel({after.data() + kRate / 4, kRate * 3 / 4}), 10)
        << "sound went on after the stop";
}

}  // namespace
}  // namespace orvane::pemba
