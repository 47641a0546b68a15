// The PulseAudio backend against a private pulseaudio daemon with two null sinks.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "mediaengine/mediaengine.h"
#include "mediaengine/pulse_audio.h"
#include "support/audio_check.h"
#include "support/temp_dir.h"

extern char** environ;

namespace orvane::mediaengine {
namespace {

bool onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "";
    size_t start = 0;
    while (start <= dirs.size()) {
        const size_t end = std::min(dirs.find(':', start), dirs.size());
        if (::access((dirs.substr(start, end - start) + "/" + program).c_str(), X_OK) == 0) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

// Runs a program with the test's environment; returns its exit status, -1 when it cannot run
// or takes longer than ten seconds.
int runProgram(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        return -1;
    }
    for (int i = 0; i < 1000; ++i) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return -1;
}

class PulseDaemonTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!onPath("pulseaudio")) {
            GTEST_SKIP() << "pulseaudio is not installed";
        }
        const auto socket = dir_.path() / "native";
        ::setenv("XDG_RUNTIME_DIR", dir_.path().c_str(), 1);
        ::setenv("PULSE_RUNTIME_PATH", dir_.path().c_str(), 1);
        ::setenv("PULSE_STATE_PATH", dir_.path().c_str(), 1);
        ::setenv("PULSE_SERVER", ("unix:" + socket.string()).c_str(), 1);
        ::setenv("HOME", dir_.path().c_str(), 1);
        std::vector<std::string> args = {
            "pulseaudio",
            "--daemonize=no",
            "--exit-idle-time=-1",
            "-n",
            "--use-pid-file=no",
            "--disable-shm=yes",
            "--log-target=stderr",
            "--log-level=error",
            "--load=module-null-sink sink_name=orvane_a "
            "sink_properties=device.description=Orvane-Speaker-A",
            "--load=module-null-sink sink_name=orvane_b "
            "sink_properties=device.description=Orvane-Speaker-B",
            "--load=module-native-protocol-unix auth-anonymous=1 socket=" + socket.string()};
        std::vector<char*> argv;
        for (auto& arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        ASSERT_EQ(posix_spawnp(&daemon_, "pulseaudio", nullptr, nullptr, argv.data(), environ), 0);
        for (int i = 0; i < 100 && !PulseAudioBackend::serverRunning(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ASSERT_TRUE(PulseAudioBackend::serverRunning()) << "pulseaudio did not come up";
    }

    void TearDown() override {
        if (daemon_ > 0) {
            ::kill(daemon_, SIGTERM);
            for (int i = 0; i < 200; ++i) {
                if (::waitpid(daemon_, nullptr, WNOHANG) == daemon_) {
                    daemon_ = 0;
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            if (daemon_ > 0) {
                ::kill(daemon_, SIGKILL);
                ::waitpid(daemon_, nullptr, 0);
            }
        }
        ::unsetenv("PULSE_SERVER");
    }

    std::vector<TSDeviceInfo> libraryDevices() {
        std::vector<TSDeviceInfo> devices(32);
        const int n = TSVoice_GetDevices(devices.data(), int(devices.size()));
        devices.resize(size_t(std::clamp(n, 0, 32)));
        return devices;
    }

    static bool hasOutput(const std::vector<TSDeviceInfo>& devices,
                          const std::string& description) {
        return std::any_of(devices.begin(), devices.end(), [&](const TSDeviceInfo& d) {
            return !d.is_input && description == d.description;
        });
    }

    test::TempDir dir_;
    pid_t daemon_ = 0;
};

TEST_F(PulseDaemonTest, DeviceListShowsSinksByDescriptionAndFollowsChanges) {
    ASSERT_EQ(TS_SetAudioBackend("pulse"), TS_OK);
    ASSERT_EQ(TS_Init(), TS_OK);
    auto devices = libraryDevices();
    EXPECT_TRUE(hasOutput(devices, "Orvane-Speaker-A"));
    EXPECT_TRUE(hasOutput(devices, "Orvane-Speaker-B"));
    EXPECT_EQ(std::count_if(devices.begin(), devices.end(),
                            [](const TSDeviceInfo& d) { return !d.is_input && d.is_default; }),
              1);
    // A device is chosen by the name the user sees.
    EXPECT_EQ(TSVoice_SetOutputDevice("Orvane-Speaker-B"), TS_OK);
    EXPECT_EQ(TSVoice_SetOutputDevice("No Such Speaker"), TS_ERR_NO_DEVICE);

    if (onPath("pactl")) {
        ASSERT_EQ(runProgram({"pactl", "load-module", "module-null-sink", "sink_name=orvane_c",
                              "sink_properties=device.description=Orvane-Headset"}),
                  0);
        EXPECT_TRUE(hasOutput(libraryDevices(), "Orvane-Headset"));
        ASSERT_EQ(runProgram({"pactl", "unload-module", "module-null-sink"}), 0);
        EXPECT_FALSE(hasOutput(libraryDevices(), "Orvane-Headset"));
    }
    TS_Exit();
}

TEST_F(PulseDaemonTest, AudioPlayedToASinkArrivesOnItsMonitorOnly) {
    PulseAudioBackend backend;
    const AudioFormat format{8000, 80};
    auto speaker = backend.openPlayback("orvane_b", format, nullptr);
    auto monitor_b = backend.openCapture("orvane_b.monitor", format, nullptr);
    auto monitor_a = backend.openCapture("orvane_a.monitor", format, nullptr);
    ASSERT_TRUE(speaker && monitor_b && monitor_a);
    const auto tone = test::sineTone(700, 9000, 8000, 8000 * 2);
    std::thread player([&] {
        for (size_t at = 0; at + 80 <= tone.size(); at += 80) {
            speaker->write({tone.data() + at, 80});
        }
    });
    std::vector<int16_t> heard_b;
    std::vector<int16_t> heard_a;
    std::vector<int16_t> frame(80);
    for (int i = 0; i < 150; ++i) {
        ASSERT_TRUE(monitor_b->read(frame));
        heard_b.insert(heard_b.end(), frame.begin(), frame.end());
        ASSERT_TRUE(monitor_a->read(frame));
        heard_a.insert(heard_a.end(), frame.begin(), frame.end());
    }
    player.join();
    const std::span<const int16_t> late_b(heard_b.end() - 4000, heard_b.end());
    EXPECT_NEAR(test::toneAmplitude(late_b, 700, 8000), 9000, 2000);
    EXPECT_LT(test::rmsLevel({heard_a.end() - 4000, heard_a.end()}), 10);
}

// Starts the library on PulseAudio with the given speaker and a G.711 channel that sends to
// itself from a port above port_base.
void startCallToItself(const char* speaker, int port_base, int* channel) {
    ASSERT_EQ(TS_SetAudioBackend("pulse"), TS_OK);
    ASSERT_EQ(TS_Init(), TS_OK);
    ASSERT_EQ(TSVoice_SetOutputDevice(speaker), TS_OK);
    ASSERT_EQ(TSVoice_CreateChannel(channel), TS_OK);
    TSEncoderParams encoder{};
    std::strcpy(encoder.codec_name, "G.711 uLaw");
    ASSERT_EQ(TSVoice_SetEncoderParams(*channel, &encoder), TS_OK);
    TSChannelConfig config{};
    config.local_port = port_base + int(::getpid() % 1000) * 2;
    config.remote_port = config.local_port;
    std::strcpy(config.remote_address, "127.0.0.1");
    ASSERT_EQ(TSVoice_StartChannel(*channel, &config), TS_OK);
}

// Up to frames 10 ms frames of what a capture hears.
std::vector<int16_t> recordFrames(AudioCapture& capture, int frames) {
    std::vector<int16_t> heard;
    std::vector<int16_t> frame(80);
    for (int i = 0; i < frames && capture.read(frame); ++i) {
        heard.insert(heard.end(), frame.begin(), frame.end());
    }
    return heard;
}

// Deletes the call's channel and ends the library; returns the channel's last statistics.
TSChannelStats endCall(int channel) {
    TSChannelStats stats{};
    TSVoice_GetChannelStats(channel, &stats);
    TSVoice_DeleteChannel(channel);
    TS_Exit();
    return stats;
}

// Runs a command and returns what it printed, without the final newline.
std::string outputOf(const std::string& command) {
    std::string text;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof(buffer), pipe) != nullptr) {
            text += buffer;
        }
        ::pclose(pipe);
    }
    while (!text.empty() && text.back() == '\n') {
        text.pop_back();
    }
    return text;
}

TEST_F(PulseDaemonTest, CallOnPulseAudioPlaysWhatItHears) {
    if (!onPath("pactl")) {
        GTEST_SKIP() << "pactl is not installed";
    }
    // The microphone is a generated 600 Hz tone; the call sends to itself and plays what it
    // hears on speaker B. The generated source renders two seconds at once when it starts and
    // then waits for real time: the call must send that at real-time pace, or the second that
    // is checked here goes silent.
    const std::string module = outputOf(
        "pactl load-module module-sine-source source_name=orvane_sine rate=8000 frequency=600");
    ASSERT_FALSE(module.empty());
    ASSERT_EQ(runProgram({"pactl", "set-default-source", "orvane_sine"}), 0);
    int channel = 0;
    ASSERT_NO_FATAL_FAILURE(startCallToItself("Orvane-Speaker-B", 46000, &channel));
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));

    PulseAudioBackend backend;
    auto monitor_b = backend.openCapture("orvane_b.monitor", AudioFormat{8000, 80}, nullptr);
    ASSERT_TRUE(monitor_b);
    const auto heard = recordFrames(*monitor_b, 150);
    const TSChannelStats stats = endCall(channel);
    runProgram({"pactl", "unload-module", module});
    EXPECT_GT(stats.packets_received, 60u) << stats.packets_sent << " sent";
    EXPECT_GT(test::steadyToneAmplitude({heard.end() - 8000, heard.end()}, 600, 8000), 3000);
    // The generated source delivers unevenly, so packets leave unevenly too, but the
    // interarrival jitter (in 8 kHz samples) stays within tens of milliseconds.
    EXPECT_LT(stats.jitter_samples, 400u);
}

TEST_F(PulseDaemonTest, CallMovesToTheDefaultSpeakerWhenItsOwnVanishes) {
    if (!onPath("pactl")) {
        GTEST_SKIP() << "pactl is not installed";
    }
    const std::string module = outputOf(
        "pactl load-module module-null-sink sink_name=orvane_c "
        "sink_properties=device.description=Orvane-Headset");
    ASSERT_FALSE(module.empty());
    ASSERT_EQ(runProgram({"pactl", "set-default-sink", "orvane_b"}), 0);
    ASSERT_EQ(runProgram({"pactl", "set-default-source", "orvane_a.monitor"}), 0);

    // A tone plays into sink A, whose monitor is the call's microphone; the call sends to itself
    // and plays what it hears on the headset.
    PulseAudioBackend backend;
    const AudioFormat format{8000, 80};
    auto tone_speaker = backend.openPlayback("orvane_a", format, nullptr);
    ASSERT_TRUE(tone_speaker);
    std::atomic<bool> playing{true};
    std::thread tone([&] {
        const auto samples = test::sineTone(600, 9000, 8000, 8000);
        for (size_t at = 0; playing; at = (at + 80) % samples.size()) {
            tone_speaker->write({samples.data() + at, 80});
        }
    });
    int channel = 0;
    ASSERT_NO_FATAL_FAILURE(startCallToItself("Orvane-Headset", 47000, &channel));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));

    TSChannelStats before{};
    TSVoice_GetChannelStats(channel, &before);
    ASSERT_EQ(runProgram({"pactl", "unload-module", module}), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    auto monitor_b = backend.openCapture("orvane_b.monitor", format, nullptr);
    ASSERT_TRUE(monitor_b);
    const auto heard = recordFrames(*monitor_b, 100);
    const TSChannelStats stats = endCall(channel);
    playing = false;
    tone.join();
    // The call goes on, and its sound now comes out of the default speaker. (The level is not
    // checked: on a busy machine the sound server itself falls behind.)
    EXPECT_GT(stats.packets_sent, before.packets_sent + 20);
    EXPECT_GT(test::steadyToneAmplitude(heard, 600, 8000), 500);
    EXPECT_GT(test::steadyToneAmplitude(heard, 600, 8000),
              5 * test::steadyToneAmplitude(heard, 1100, 8000));
}

}  // namespace
}  // namespace orvane::mediaengine
