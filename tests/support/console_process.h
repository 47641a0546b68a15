/*
 * Runs orvane-console as a child with an environment of its own, writing its standard input line
 * by line and collecting its standard output on a background thread. The constructor spawns the
 * program and starts the reader. Send and Command write lines, while WaitLine scans the collected
 * lines from a shared cursor, so successive waits match lines in the order they arrived. Finish or
 * the destructor close standard input, which lets the program end, then wait for it. The WAV
 * helpers write a one-second tone for the file audio backend and read back the samples it writes.
 */
#pragma once
// orvane-console in interactive mode driven line by line through pipes, and the WAV files its
// file audio backend reads and writes. ORVANE_CONSOLE names the program.

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/audio_check.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace orvane::test {

using namespace std::chrono_literals;

// Writes one second of a sine at amplitude 8000, sampled at 8000 Hz, as 16-bit mono PCM. The 8000
// samples give 16000 data bytes and a RIFF size of 36 + 16000 = 16036. Fields go out in the host's
// byte order, while WAV stores them little-endian.
inline void WriteToneWav(const std::filesystem::path& file, double frequency) {
    const auto samples = orvane::test::sineTone(frequency, 8000, 8000, 8000);
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::ofstream out(file, std::ios::binary);
    const auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    const auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    u32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    // A 16-byte fmt chunk: PCM (1), one channel, 8000 samples/s, 16000 bytes/s, 2-byte frames, 16
    // bits per sample.
    u32(16);
    u16(1);
    u16(1);
    u32(8000);
    u32(16000);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(dataBytes);
    out.write(reinterpret_cast<const char*>(samples.data()), dataBytes);
}

// The samples of a 16-bit mono WAV file written by the media library (44-byte header).
inline std::vector<int16_t> ReadWavSamples(const std::filesystem::path& file) {
    const std::string bytes = orvane::test::readFile(file);
    std::vector<int16_t> samples;
    // A file of only a header, or shorter, yields no samples. An odd trailing byte is dropped, so
    // 16045 bytes give (16045 - 44) / 2 = 8000 samples.
    if (bytes.size() <= 44) {
        return samples;
    }
    samples.resize((bytes.size() - 44) / 2);
    std::memcpy(samples.data(), bytes.data() + 44, samples.size() * 2);
    return samples;
}

// orvane-console in interactive mode, driven line by line through pipes.
class ConsoleProcess final {
  public:
    ConsoleProcess(const std::vector<std::string>& args, const std::filesystem::path& home) {
        int in[2];
        int out[2];
        // Both pipes are close-on-exec, so the child keeps only the ends that dup2 places on its
        // standard input and output. On failure the object is left without a process.
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) {
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        // posix_spawn does not search PATH, so ORVANE_CONSOLE must be a path to the program.
        std::vector<std::string> argv{ORVANE_CONSOLE};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> cargv;
        for (auto& arg : argv) {
            cargv.push_back(arg.data());
        }
        cargv.push_back(nullptr);
        // The child gets only these variables, so the test's own environment cannot point it at
        // real user folders. Standard error is not redirected and goes wherever the test's does.
        std::vector<std::string> env = {"HOME=" + home.string(),
                                        "XDG_CONFIG_HOME=" + (home / "config").string(),
                                        "XDG_DATA_HOME=" + (home / "data").string(),
                                        "XDG_STATE_HOME=" + (home / "state").string(),
                                        "XDG_CACHE_HOME=" + (home / "cache").string(),
                                        "PATH=/usr/bin:/bin"};
        std::vector<char*> cenv;
        for (auto& entry : env) {
            cenv.push_back(entry.data());
        }
        cenv.push_back(nullptr);
        // Even when the spawn fails the reader still starts; it sees end of file at once, since
        // the write end is closed below.
        if (posix_spawn(&pid_, cargv[0], &actions, nullptr, cargv.data(), cenv.data()) != 0) {
            pid_ = -1;
        }
        // The parent must drop the child's pipe ends. While it held the write end of the output
        // pipe, the reader would never see end of file.
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        input_ = in[1];
        output_ = out[0];
        reader_ = std::thread([this] { Read(); });
    }
    // Order matters. Closing standard input lets the program end, waiting reaps it (killed after
    // 10 s), and only then does the reader's read return end of file so the join can finish.
    ~ConsoleProcess() {
        if (input_ >= 0) {
            ::close(input_);
        }
        if (pid_ > 0) {
            orvane::test::WaitProcess(pid_, 10s);
        }
        if (reader_.joinable()) {
            reader_.join();
        }
        ::close(output_);
    }

    // Errors and short writes are ignored; the (void)! silences the unused-result warning.
    void Send(const std::string& line) {
        const std::string text = line + "\n";
        (void)!::write(input_, text.data(), text.size());
    }
    // Waits for a line starting with prefix after the line the previous wait matched.
    bool WaitLine(const std::string& prefix, std::chrono::milliseconds bound = 10s) {
        const auto give_up = std::chrono::steady_clock::now() + bound;
        while (std::chrono::steady_clock::now() < give_up) {
            {
                std::lock_guard guard(mutex_);
                // mark_ moves past every line examined, matching or not, so a skipped line can
                // never match a later wait. With lines A, OK, OK, the first WaitLine("OK") leaves
                // mark_ at 2 and the second matches the last line.
                for (; mark_ < lines_.size(); ++mark_) {
                    if (lines_[mark_].starts_with(prefix)) {
                        ++mark_;
                        return true;
                    }
                }
            }
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }
    // Sends the command and waits for its OK.
    bool Command(const std::string& line) {
        Send(line);
        return WaitLine("OK");
    }
    // Closes standard input and waits for the exit code.
    int Finish() {
        ::close(input_);
        // Cleared so the destructor neither closes the descriptor again nor waits a second time
        // for the process.
        input_ = -1;
        if (pid_ <= 0) {
            return -1;
        }
        const int code = orvane::test::WaitProcess(pid_, 15s);
        pid_ = -1;
        return code;
    }
    // Every line read so far, whatever the waits have consumed.
    std::string Output() {
        std::lock_guard guard(mutex_);
        std::string all;
        for (const auto& line : lines_) {
            all += line + "\n";
        }
        return all;
    }

  private:
    void Read() {
        std::string pending;
        char buffer[1024];
        for (;;) {
            // Blocks until output arrives; zero or an error ends the thread, and any text after
            // the last newline is discarded.
            const ssize_t got = ::read(output_, buffer, sizeof buffer);
            if (got <= 0) {
                return;
            }
            pending.append(buffer, static_cast<std::size_t>(got));
            for (auto end = pending.find('\n'); end != std::string::npos;
                 end = pending.find('\n')) {
                // The lock is held per line, so WaitLine can poll between additions.
                std::lock_guard guard(mutex_);
                lines_.push_back(pending.substr(0, end));
                pending.erase(0, end + 1);
            }
        }
    }

    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    std::thread reader_;
    std::mutex mutex_;
    std::vector<std::string> lines_;
    // Index of the first line WaitLine has not yet examined.
    std::size_t mark_ = 0;
};

}  // namespace orvane::test
