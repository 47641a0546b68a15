// The PulseAudio backend's streams against a private daemon with null sinks. pacat and parec,
// PulseAudio's own clients, stand on the other side, so each direction is checked by an
// independent peer.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "mediaengine/pulse_audio.h"
#include "support/audio_check.h"
#include "support/child_process.h"
#include "support/pulse_daemon.h"

namespace orvane::mediaengine {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRate = 8000;
constexpr size_t kFrame = 80;

size_t threadCount() {
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator("/proc/self/task")) {
        ++count;
    }
    return count;
}

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::vector<int16_t> readRaw(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

void writeRaw(const std::filesystem::path& file, const std::vector<int16_t>& samples) {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(samples.data()), std::streamsize(samples.size() * 2));
}

// Whether a 700 Hz tone plays at full level in each 50 ms window, from the first window where it
// does to the last; empty when it never does.
std::vector<bool> toneWindows(const std::vector<int16_t>& heard) {
    constexpr size_t kWindow = 400;
    std::vector<bool> loud;
    for (size_t at = 0; at + kWindow <= heard.size(); at += kWindow) {
        loud.push_back(test::toneAmplitude({heard.data() + at, kWindow}, 700, kRate) > 6000);
    }
    const auto first = std::find(loud.begin(), loud.end(), true);
    const auto last = std::find(loud.rbegin(), loud.rend(), true).base();
    return first < last ? std::vector<bool>(first, last) : std::vector<bool>{};
}

std::vector<std::string> rawFormat() {
    return {"--format=s16le", "--rate=8000", "--channels=1", "--raw"};
}

class PulseStreamTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!pulse_.ok()) {
            GTEST_SKIP() << pulse_.why();
        }
        if (!test::ProgramInPath("pacat")) {
            GTEST_SKIP() << "pacat is not installed (pulseaudio-utils)";
        }
    }

    // Starts pacat or parec on a device with the raw test format.
    pid_t startClient(const std::string& program, const std::string& device,
                      const std::filesystem::path& file) {
        std::vector<std::string> argv = {program, "--device=" + device};
        for (auto& option : rawFormat()) {
            argv.push_back(option);
        }
        argv.push_back(file.string());
        return test::SpawnProcess(argv, (pulse_.folder() / (program + ".log")).string());
    }

    test::PulseDaemon pulse_;
    const AudioFormat format_{kRate, int(kFrame)};
};

TEST_F(PulseStreamTest, ToneWrittenToTheSpeakerIsHeardOnItsMonitorWithoutGaps) {
    const auto recording = pulse_.folder() / "heard.raw";
    const pid_t parec = startClient("parec", "orvane_b.monitor", recording);
    ASSERT_GT(parec, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    PulseAudioBackend backend;
    std::string error;
    auto speaker = backend.openPlayback("orvane_b", format_, &error);
    ASSERT_TRUE(speaker) << error;
    const auto tone = test::sineTone(700, 9000, kRate, 2 * kRate);
    const auto start = Clock::now();
    for (size_t at = 0; at + kFrame <= tone.size(); at += kFrame) {
        ASSERT_TRUE(speaker->write({tone.data() + at, kFrame}));
    }
    // A writer that runs ahead is held back to the device's pace.
    EXPECT_GT(secondsSince(start), 1.6);
    speaker.reset();  // plays out what is queued
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    test::StopProcess(parec);

    const auto heard = toneWindows(readRaw(recording));
    ASSERT_FALSE(heard.empty()) << "the tone was not heard";
    // Two seconds of tone in 50 ms windows, every one of them at full level.
    EXPECT_GE(heard.size(), 38u);
    EXPECT_LE(std::count(heard.begin(), heard.end(), false), 1);
}

TEST_F(PulseStreamTest, ToneFedIntoTheSourceIsCapturedAtTheDevicePace) {
    PulseAudioBackend backend;
    std::string error;
    auto microphone = backend.openCapture("orvane_a.monitor", format_, &error);
    ASSERT_TRUE(microphone) << error;
    const auto tone_file = pulse_.folder() / "tone.raw";
    writeRaw(tone_file, test::sineTone(1000, 8000, kRate, 4 * kRate));
    const pid_t pacat = startClient("pacat", "orvane_a", tone_file);
    ASSERT_GT(pacat, 0);

    std::vector<int16_t> captured;
    std::vector<int16_t> frame(kFrame);
    const auto start = Clock::now();
    for (int i = 0; i < 250; ++i) {
        ASSERT_TRUE(microphone->read(frame));
        captured.insert(captured.end(), frame.begin(), frame.end());
    }
    const double elapsed = secondsSince(start);
    test::StopProcess(pacat);
    // 2.5 s of audio took about as long to arrive: reads wait for the device.
    EXPECT_GT(elapsed, 2.0);
    const std::span<const int16_t> late(captured.end() - kRate, captured.end());
    EXPECT_NEAR(test::steadyToneAmplitude(late, 1000, kRate), 8000, 1500);
}

TEST_F(PulseStreamTest, CallAudioRunsOnTheConnectionsThreadAsCapturedAndAsAskedFor) {
    PulseAudioBackend backend;
    std::string error;
    auto microphone = backend.openCapture("orvane_a.monitor", format_, &error);
    ASSERT_TRUE(microphone) << error;
    auto speaker = backend.openPlayback("orvane_b", format_, &error);
    ASSERT_TRUE(speaker) << error;
    PulseAudioBackend another;
    auto foreign = another.openCapture("orvane_a.monitor", format_, &error);
    ASSERT_TRUE(foreign) << error;
    // Only with a capture of the same connection can the speaker ask on its thread.
    EXPECT_FALSE(speaker->startPulling(
        *foreign, [](std::span<int16_t>) {}, [](std::span<int16_t>) {}));
    foreign.reset();

    const auto recording = pulse_.folder() / "heard.raw";
    const pid_t parec = startClient("parec", "orvane_b.monitor", recording);
    ASSERT_GT(parec, 0);
    const auto tone_file = pulse_.folder() / "tone.raw";
    writeRaw(tone_file, test::sineTone(700, 9000, kRate, 4 * kRate));
    // The speaker plays what was captured, or silence while nothing waits.
    std::atomic<int> pulled{0};
    std::atomic<int> delivered{0};
    std::atomic<bool> whole_frames{true};
    std::set<std::thread::id> threads;  // of the connection's thread only
    std::deque<int16_t> captured;       // likewise
    const auto deliver = [&](std::span<int16_t> frame) {
        threads.insert(std::this_thread::get_id());
        captured.insert(captured.end(), frame.begin(), frame.end());
        whole_frames = whole_frames && frame.size() == kFrame;
        ++delivered;
    };
    const auto fill = [&](std::span<int16_t> frames) {
        threads.insert(std::this_thread::get_id());
        whole_frames = whole_frames && !frames.empty() && frames.size() % kFrame == 0;
        for (auto& sample : frames) {
            sample = captured.empty() ? int16_t{0} : captured.front();
            if (!captured.empty()) {
                captured.pop_front();
            }
        }
        pulled += int(frames.size() / kFrame);
    };
    ASSERT_TRUE(speaker->startPulling(*microphone, deliver, fill));
    const pid_t pacat = startClient("pacat", "orvane_a", tone_file);
    ASSERT_GT(pacat, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(3500));
    speaker->stopPulling();
    const int pulled_at_stop = pulled;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(pulled, pulled_at_stop);  // nothing after stopPulling()
    test::StopProcess(pacat);
    test::StopProcess(parec);
    EXPECT_GT(pulled_at_stop, 250);
    EXPECT_GT(delivered, 200);
    EXPECT_TRUE(whole_frames);
    ASSERT_EQ(threads.size(), 1u);
    EXPECT_NE(*threads.begin(), std::this_thread::get_id());

    const auto heard = toneWindows(readRaw(recording));
    ASSERT_FALSE(heard.empty()) << "the tone was not heard";
    // Two and a half seconds and more in 50 ms windows: the speaker asks at its own pace and
    // plays the tone through, however unevenly the monitor delivers it.
    EXPECT_GE(heard.size(), 50u);
    EXPECT_GE(std::count(heard.begin(), heard.end(), true), std::ptrdiff_t(heard.size() * 9 / 10));
}

TEST_F(PulseStreamTest, CaptureAndPlaybackShareOneThreadThatEndsWithThem) {
    PulseAudioBackend backend;
    const size_t before = threadCount();
    for (int round = 0; round < 3; ++round) {
        auto microphone = backend.openCapture("", format_, nullptr);
        auto speaker = backend.openPlayback("", format_, nullptr);
        ASSERT_TRUE(microphone && speaker);
        EXPECT_EQ(threadCount(), before + 1);
        std::vector<int16_t> frame(kFrame);
        for (int i = 0; i < 20; ++i) {
            ASSERT_TRUE(microphone->read(frame));
            ASSERT_TRUE(speaker->write(frame));
        }
        microphone.reset();
        speaker.reset();
        EXPECT_EQ(threadCount(), before);
    }
}

TEST_F(PulseStreamTest, ClosingStreamsWithAudioQueuedIsPrompt) {
    PulseAudioBackend backend;
    auto microphone = backend.openCapture("", format_, nullptr);
    auto speaker = backend.openPlayback("orvane_a", format_, nullptr);
    ASSERT_TRUE(microphone && speaker);
    // A call's loop, past the two seconds an idle null sink takes to serve its first stream.
    std::vector<int16_t> frame(kFrame);
    for (int i = 0; i < 250; ++i) {
        ASSERT_TRUE(microphone->read(frame));
        ASSERT_TRUE(speaker->write(frame));
    }
    const auto tone = test::sineTone(500, 5000, kRate, 6 * kFrame);
    for (size_t at = 0; at < tone.size(); at += kFrame) {
        ASSERT_TRUE(speaker->write({tone.data() + at, kFrame}));
    }
    const auto start = Clock::now();
    speaker.reset();
    microphone.reset();
    // What is queued plays out; nothing waits for the one-second bounds.
    EXPECT_LT(secondsSince(start), 0.6);
}

TEST_F(PulseStreamTest, ServerCrashEndsReadsAndWritesPromptly) {
    PulseAudioBackend backend;
    auto microphone = backend.openCapture("", format_, nullptr);
    auto speaker = backend.openPlayback("", format_, nullptr);
    ASSERT_TRUE(microphone && speaker);
    std::vector<int16_t> frame(kFrame);
    ASSERT_TRUE(microphone->read(frame));
    pulse_.kill();
    const auto start = Clock::now();
    bool read_ok = true;
    for (int i = 0; i < 200 && read_ok; ++i) {
        read_ok = microphone->read(frame);
    }
    EXPECT_FALSE(read_ok);
    bool write_ok = true;
    for (int i = 0; i < 200 && write_ok; ++i) {
        write_ok = speaker->write(frame);
    }
    EXPECT_FALSE(write_ok);
    microphone.reset();
    speaker.reset();
    EXPECT_LT(secondsSince(start), 2.5);
}

TEST_F(PulseStreamTest, UnknownDeviceFailsWithAReasonAndLeavesNoThread) {
    PulseAudioBackend backend;
    const size_t before = threadCount();
    std::string error;
    EXPECT_FALSE(backend.openCapture("no_such_source", format_, &error));
    EXPECT_FALSE(error.empty());
    error.clear();
    EXPECT_FALSE(backend.openPlayback("no_such_sink", format_, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(threadCount(), before);
}

}  // namespace
}  // namespace orvane::mediaengine
