#pragma once
// A private PulseAudio daemon for tests: its own runtime folder and socket, two null sinks
// ("Orvane-Speaker-A" as orvane_a, "Orvane-Speaker-B" as orvane_b) and a null source
// ("Orvane-Mic"), stopped by PID when the object goes. Monitors record what a sink plays.

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "mediaengine/pulse_audio.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace orvane::test {

class PulseDaemon {
  public:
    // ok() is false, with the reason in why(), when pulseaudio is missing or does not start.
    PulseDaemon() {
        if (!ProgramInPath("pulseaudio")) {
            why_ = "pulseaudio is not installed";
            return;
        }
        const auto socket = dir_.path() / "native";
        ::setenv("XDG_RUNTIME_DIR", dir_.path().c_str(), 1);
        ::setenv("PULSE_RUNTIME_PATH", dir_.path().c_str(), 1);
        ::setenv("PULSE_STATE_PATH", dir_.path().c_str(), 1);
        ::setenv("PULSE_SERVER", ("unix:" + socket.string()).c_str(), 1);
        ::setenv("HOME", dir_.path().c_str(), 1);
        pid_ = SpawnProcess(
            {"pulseaudio", "--daemonize=no", "--exit-idle-time=-1", "-n", "--use-pid-file=no",
             "--disable-shm=yes", "--log-target=stderr", "--log-level=error",
             "--load=module-null-sink sink_name=orvane_a "
             "sink_properties=device.description=Orvane-Speaker-A",
             "--load=module-null-sink sink_name=orvane_b "
             "sink_properties=device.description=Orvane-Speaker-B",
             "--load=module-null-source source_name=orvane_mic "
             "description=Orvane-Mic",
             "--load=module-native-protocol-unix auth-anonymous=1 socket=" + socket.string()},
            (dir_.path() / "daemon.log").string());
        for (int i = 0; i < 100 && pid_ > 0 && !mediaengine::PulseAudioBackend::serverRunning();
             ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (pid_ <= 0 || !mediaengine::PulseAudioBackend::serverRunning()) {
            why_ = "pulseaudio did not come up: " + readFile(dir_.path() / "daemon.log");
            return;
        }
        warmUpSinks();
    }
    ~PulseDaemon() {
        for (const pid_t recorder : recorders_) {
            StopProcess(recorder);
        }
        StopProcess(pid_);
        ::unsetenv("PULSE_SERVER");
    }
    // Kills the daemon at once, as a crash of the sound server would.
    void kill() {
        if (pid_ > 0) {
            ::kill(-pid_, SIGKILL);
            WaitProcess(pid_, std::chrono::seconds(5));
            pid_ = -1;
        }
    }
    const std::filesystem::path& folder() const { return dir_.path(); }
    PulseDaemon(const PulseDaemon&) = delete;
    PulseDaemon& operator=(const PulseDaemon&) = delete;

    bool ok() const { return why_.empty(); }
    const std::string& why() const { return why_; }

  private:
    // An idle null sink renders two seconds at a time, so a stream that starts on it may wait
    // that long for its first sound. A short-latency recorder on each monitor keeps the sinks
    // rendering in small steps; the first long step passes before the tests begin.
    void warmUpSinks() {
        if (!ProgramInPath("parec")) {
            return;
        }
        for (const char* sink : {"orvane_a", "orvane_b"}) {
            recorders_.push_back(
                SpawnProcess({"parec", std::string("--device=") + sink + ".monitor",
                              "--latency-msec=10", "--raw", "/dev/null"}));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2100));
    }

    TempDir dir_;
    std::vector<pid_t> recorders_;
    pid_t pid_ = -1;
    std::string why_;
};

// Records a sink's monitor at 8000 Hz on a thread of its own, from construction on.
class SinkMonitor {
  public:
    explicit SinkMonitor(const std::string& sink) {
        mediaengine::PulseAudioBackend backend;
        capture_ = backend.openCapture(sink + ".monitor", {8000, 80}, nullptr);
        if (capture_) {
            thread_ = std::thread([this] { run(); });
        }
    }
    ~SinkMonitor() {
        stop_ = true;
        if (thread_.joinable()) {
            thread_.join();
        }
    }
    bool ok() const { return capture_ != nullptr; }

    // Samples recorded so far (one per 1/8000 s).
    size_t position() const {
        std::lock_guard lock(mutex_);
        return samples_.size();
    }
    std::vector<int16_t> range(size_t from, size_t to) const {
        std::lock_guard lock(mutex_);
        to = std::min(to, samples_.size());
        from = std::min(from, to);
        return {samples_.begin() + std::ptrdiff_t(from), samples_.begin() + std::ptrdiff_t(to)};
    }
    // Waits (at most twice the time) until `samples` more have been recorded from `from`.
    std::vector<int16_t> recordFrom(size_t from, size_t samples) const {
        const auto give_up = std::chrono::steady_clock::now() +
                             std::chrono::milliseconds(2 * 1000 * samples / 8000 + 1000);
        while (position() < from + samples && std::chrono::steady_clock::now() < give_up) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return range(from, from + samples);
    }

  private:
    void run() {
        std::vector<int16_t> frame(80);
        while (!stop_ && capture_->read(frame)) {
            std::lock_guard lock(mutex_);
            samples_.insert(samples_.end(), frame.begin(), frame.end());
        }
    }

    std::unique_ptr<mediaengine::AudioCapture> capture_;
    mutable std::mutex mutex_;  // guards samples_; the monitor thread appends
    std::vector<int16_t> samples_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace orvane::test
