/*
 * Loops playback into capture through one shared sample queue. Every playback and capture opened
 * from the same backend shares its Loop, whatever device name is asked for. write appends under
 * the mutex and drops the oldest samples past the cap. read waits for its frame period, then takes
 * the oldest samples, giving zeros until one second plus one frame has gathered.
 */
#include "mediaengine/echo_audio.h"

#include <algorithm>
#include <deque>
#include <mutex>

#include "mediaengine/frame_clock.h"

namespace orvane::mediaengine {

// What the speaker heard and the microphone has not yet said again. The echo comes back one
// second late: longer than any echo canceller's tail, so the line's own canceller does not take
// it for acoustic echo and remove it.
struct EchoAudioBackend::Loop {
    // At 8 kHz this is twelve seconds; past it the oldest samples are dropped, so a capture that
    // stops reading cannot grow the queue without bound.
    static constexpr std::size_t kMaxSamples = 96000;
    std::mutex mutex;  // capture and playback run on different media threads
    std::deque<int16_t> samples;
};

namespace {

class EchoCapture final : public AudioCapture {
  public:
    EchoCapture(std::shared_ptr<EchoAudioBackend::Loop> loop, const AudioFormat& format)
        : loop_(std::move(loop)),
          delay_(static_cast<std::size_t>(format.sample_rate_hz)),
          clock_(std::chrono::nanoseconds(1000000000LL * format.frame_samples /
                                          format.sample_rate_hz)) {}

    bool read(std::span<int16_t> frame) override {
        clock_.waitNext();
        std::lock_guard guard(loop_->mutex);
        // The test covers the whole frame, so each frame is all echo or all zeros. At 8 kHz with
        // 160-sample frames, echo starts once 8160 samples are queued, and each read leaves the
        // 8000-sample delay behind.
        const bool delayed = loop_->samples.size() >= delay_ + frame.size();
        for (auto& sample : frame) {
            if (!delayed) {
                sample = 0;
            } else {
                sample = loop_->samples.front();
                loop_->samples.pop_front();
            }
        }
        return true;
    }

  private:
    std::shared_ptr<EchoAudioBackend::Loop> loop_;
    const std::size_t delay_;
    FrameClock clock_;
};

class EchoPlayback final : public AudioPlayback {
  public:
    explicit EchoPlayback(std::shared_ptr<EchoAudioBackend::Loop> loop) : loop_(std::move(loop)) {}

    bool write(std::span<const int16_t> frame) override {
        std::lock_guard guard(loop_->mutex);
        loop_->samples.insert(loop_->samples.end(), frame.begin(), frame.end());
        while (loop_->samples.size() > EchoAudioBackend::Loop::kMaxSamples) {
            loop_->samples.pop_front();
        }
        return true;
    }

  private:
    std::shared_ptr<EchoAudioBackend::Loop> loop_;
};

}  // namespace

EchoAudioBackend::EchoAudioBackend() : loop_(std::make_shared<Loop>()) {}
EchoAudioBackend::~EchoAudioBackend() = default;

std::vector<AudioDeviceInfo> EchoAudioBackend::devices() {
    return {{"echo-in", "Echo of what is heard", true, true}, {"echo-out", "Echo", false, true}};
}

std::unique_ptr<AudioCapture> EchoAudioBackend::openCapture(const std::string&,
                                                            const AudioFormat& format,
                                                            std::string*) {
    return std::make_unique<EchoCapture>(loop_, format);
}

std::unique_ptr<AudioPlayback> EchoAudioBackend::openPlayback(const std::string&,
                                                              const AudioFormat&, std::string*) {
    return std::make_unique<EchoPlayback>(loop_);
}

}  // namespace orvane::mediaengine
