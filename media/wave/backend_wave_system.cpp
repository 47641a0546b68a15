// The wave devices on the audio device layer: each open device runs one thread that feeds or
// drains the backend frame by frame, paced by the clock, and checks for a stop between frames.
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <thread>

#include "media/wave/pcm_convert.h"
#include "media/wave/wave_device.h"
#include "mediaengine/audio_device.h"
#include "mediaengine/frame_clock.h"

namespace orvane::media::wave {
namespace {

using mediaengine::AudioBackend;
using mediaengine::AudioCapture;
using mediaengine::AudioDeviceInfo;
using mediaengine::AudioFormat;
using mediaengine::AudioPlayback;

// Frames written ahead of the clock, so the device never runs dry between two writes.
constexpr int kLeadFrames = 4;

// A frame is 10 ms of samples with a floor of 10: 8000 Hz gives 80 samples, 44100 Hz gives 441.
AudioFormat audioFormatFor(const WaveFormat& format) {
    // 10 ms frames.
    return {int(format.samples_per_sec), std::max(10, int(format.samples_per_sec / 100))};
}

std::chrono::nanoseconds framePeriod(const AudioFormat& format) {
    // The wall-clock length of one frame, the period the playback clock ticks at: 80 samples at
    // 8000 Hz give 10,000,000 ns.
    return std::chrono::nanoseconds(1000000000LL * format.frame_samples / format.sample_rate_hz);
}

// Cuts a UTF-8 name to the product-name length without splitting a character.
std::string productName(const std::string& name) {
    if (name.size() <= kProductNameLength) {
        return name;
    }
    size_t end = kProductNameLength;
    // Steps back over UTF-8 continuation bytes (10xxxxxx) so the cut lands before a lead byte. The
    // character starting there is left out whole.
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) {
        --end;
    }
    return name.substr(0, end);
}

class BackendWaveOut final : public WaveOut {
  public:
    BackendWaveOut(std::unique_ptr<AudioPlayback> playback, const WaveFormat& format)
        : playback_(std::move(playback)), format_(format), audio_(audioFormatFor(format)) {}
    ~BackendWaveOut() override { reset(); }

    MMRESULT write(std::shared_ptr<const std::vector<uint8_t>> block, bool loop,
                   std::function<void()> done) override {
        if (!block) {
            return MMSYSERR_INVALPARAM;
        }
        // One block plays at a time. A thread still running refuses the write, and a finished one
        // is joined before the next starts so that thread_ can be reassigned.
        if (thread_.joinable()) {
            if (!finished_) {
                return WAVERR_STILLPLAYING;
            }
            thread_.join();
        }
        stop_ = false;
        finished_ = false;
        // The block is converted to 16-bit mono on the caller's thread, so the playing thread
        // holds its own samples rather than the caller's block.
        thread_ = std::thread([this, samples = toMono16(*block, format_), loop,
                               done = std::move(done)] { play(samples, loop, done); });
        return MMSYSERR_NOERROR;
    }

    void reset() override {
        // stop_ stays set after the join, and write clears it before the next thread starts.
        stop_ = true;
        if (thread_.joinable()) {
            thread_.join();
        }
    }

  private:
    void play(const std::vector<int16_t>& samples, bool loop, const std::function<void()>& done) {
        mediaengine::FrameClock clock(framePeriod(audio_));
        std::vector<int16_t> frame(size_t(audio_.frame_samples));
        size_t position = 0;
        int ahead = 0;
        // An empty block writes nothing: the loop is skipped and playback finishes at once, still
        // calling done.
        while (!stop_ && !samples.empty()) {
            // A loop runs on across frame boundaries, so no gap opens where it wraps.
            size_t filled = 0;
            while (filled < frame.size()) {
                if (position == samples.size()) {
                    // Without loop, the last frame ends short and the rest of it is zero-filled
                    // below. With loop, position wraps to 0 and the frame keeps filling.
                    if (!loop) {
                        break;
                    }
                    position = 0;
                }
                const size_t n = std::min(frame.size() - filled, samples.size() - position);
                std::copy_n(samples.begin() + std::ptrdiff_t(position), n,
                            frame.begin() + std::ptrdiff_t(filled));
                filled += n;
                position += n;
            }
            if (filled == 0) {
                break;
            }
            std::fill(frame.begin() + std::ptrdiff_t(filled), frame.end(), int16_t(0));
            if (!playback_->write(frame)) {
                break;  // the device is gone
            }
            // The first kLeadFrames writes go out at once to build a lead. After that, each write
            // waits one clock tick, which keeps the lead steady.
            if (ahead < kLeadFrames) {
                ++ahead;
            } else {
                clock.waitNext();
            }
        }
        // Completion comes when the frames written ahead have sounded too.
        for (; ahead > 0 && !stop_; --ahead) {
            // Waits one tick for each frame still ahead, so done runs about when the sound has
            // ended. After a stop, it skips the wait and done runs at once.
            clock.waitNext();
        }
        // finished_ is set on the playing thread before done runs, so a write that comes after
        // completion joins the thread instead of refusing.
        finished_ = true;
        if (done) {
            done();
        }
    }

    std::unique_ptr<AudioPlayback> playback_;  // used by the playing thread only
    const WaveFormat format_;
    const AudioFormat audio_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> finished_{true};
    std::thread thread_;  // the owner's thread starts and joins it
};

class BackendWaveIn final : public WaveIn {
  public:
    BackendWaveIn(std::unique_ptr<AudioCapture> capture, const WaveFormat& format)
        : capture_(std::move(capture)), format_(format), audio_(audioFormatFor(format)) {}
    ~BackendWaveIn() override { stop(); }

    MMRESULT start(std::span<uint8_t> buffer, std::function<void(size_t)> done) override {
        // The thread stays joinable even after recording ends on its own, so a second start needs
        // stop first.
        if (thread_.joinable()) {
            return MMSYSERR_ALLOCATED;
        }
        stop_ = false;
        recorded_ = 0;
        // The buffer is only a view, so its memory must outlive the recording, until stop returns
        // or done has run.
        thread_ = std::thread([this, buffer, done = std::move(done)] { record(buffer, done); });
        return MMSYSERR_NOERROR;
    }

    size_t stop() override {
        stop_ = true;
        if (thread_.joinable()) {
            thread_.join();
        }
        // recorded_ is read after the join, so it is the final count.
        return recorded_;
    }

  private:
    void record(std::span<uint8_t> buffer, const std::function<void(size_t)>& done) {
        std::vector<int16_t> frame(size_t(audio_.frame_samples));
        std::vector<uint8_t> bytes;
        while (!stop_ && recorded_ < buffer.size()) {
            if (!capture_->read(frame)) {
                break;
            }
            bytes.clear();
            appendFromMono16(frame, format_, bytes);
            // Only the bytes that still fit are kept, and the rest of the last frame is dropped.
            // The loop ends once the buffer is full, the read fails or a stop is asked.
            const size_t n = std::min(bytes.size(), buffer.size() - recorded_);
            std::copy_n(bytes.begin(), n, buffer.begin() + std::ptrdiff_t(recorded_));
            recorded_ += n;
        }
        if (done) {
            done(recorded_);
        }
    }

    std::unique_ptr<AudioCapture> capture_;  // used by the recording thread only
    const WaveFormat format_;
    const AudioFormat audio_;
    std::atomic<bool> stop_{false};
    std::atomic<size_t> recorded_{0};
    std::thread thread_;
};

class BackendWaveSystem final : public WaveSystem {
  public:
    explicit BackendWaveSystem(std::unique_ptr<AudioBackend> backend)
        : backend_(std::move(backend)) {}

    int outputCount() override { return int(devices(false).size()); }
    int inputCount() override { return int(devices(true).size()); }

    std::optional<WaveOutCaps> outputCaps(int device) override {
        const auto found = deviceAt(false, device);
        if (!found) {
            return std::nullopt;
        }
        return WaveOutCaps{productName(found->description), true};
    }

    std::optional<WaveInCaps> inputCaps(int device) override {
        const auto found = deviceAt(true, device);
        if (!found) {
            return std::nullopt;
        }
        return WaveInCaps{productName(found->description), WAVE_FORMAT_ALL_STANDARD};
    }

    MMRESULT openOutput(int device, const WaveFormat& format,
                        std::unique_ptr<WaveOut>* out) override {
        return open<BackendWaveOut>(false, device, format, out, [this](auto&&... args) {
            return backend_->openPlayback(args...);
        });
    }

    MMRESULT openInput(int device, const WaveFormat& format, std::unique_ptr<WaveIn>* in) override {
        return open<BackendWaveIn>(true, device, format, in, [this](auto&&... args) {
            return backend_->openCapture(args...);
        });
    }

    std::vector<std::string> mixerNames() override {
        std::vector<std::string> names;
        // Mixer names are the output devices' names, in the same order as output indexes.
        for (const auto& device : devices(false)) {
            names.push_back(productName(device.description));
        }
        return names;
    }

  private:
    // Opens the backend stream of the device through `open_stream` and wraps it in a Device.
    template <typename Device, typename Base, typename OpenStream>
    MMRESULT open(bool inputs, int device, const WaveFormat& format, std::unique_ptr<Base>* opened,
                  OpenStream open_stream) {
        // The checks run in this order: output pointer, device index, PCM format, then the backend
        // stream. *opened is set only on success.
        if (opened == nullptr) {
            return MMSYSERR_INVALPARAM;
        }
        const auto found = deviceAt(inputs, device);
        if (!found) {
            return MMSYSERR_BADDEVICEID;
        }
        if (!isSupportedPcm(format)) {
            return WAVERR_BADFORMAT;
        }
        auto stream = open_stream(found->name, audioFormatFor(format), nullptr);
        if (!stream) {
            return MMSYSERR_ERROR;
        }
        *opened = std::make_unique<Device>(std::move(stream), format);
        return MMSYSERR_NOERROR;
    }

    std::vector<AudioDeviceInfo> devices(bool inputs) {
        auto all = backend_->devices();
        // Each call asks the backend afresh and keeps only inputs or only outputs. Device indexes
        // are positions in that filtered list, so they shift if the backend's list changes between
        // calls.
        std::erase_if(all, [inputs](const AudioDeviceInfo& d) { return d.is_input != inputs; });
        return all;
    }
    // Device -1 (the wave mapper) is the backend's default device.
    std::optional<AudioDeviceInfo> deviceAt(bool inputs, int index) {
        auto list = devices(inputs);
        // -1 falls back to the first device when none is marked default. With no devices, it gives
        // nothing, like any index out of range.
        if (index == -1 && !list.empty()) {
            const auto found = std::find_if(list.begin(), list.end(),
                                            [](const AudioDeviceInfo& d) { return d.is_default; });
            return found != list.end() ? *found : list.front();
        }
        if (index < 0 || size_t(index) >= list.size()) {
            return std::nullopt;
        }
        return list[size_t(index)];
    }

    std::unique_ptr<AudioBackend> backend_;
};

}  // namespace

std::unique_ptr<WaveSystem> makeWaveSystem(std::unique_ptr<AudioBackend> backend) {
    return std::make_unique<BackendWaveSystem>(std::move(backend));
}

std::unique_ptr<WaveSystem> makeDefaultWaveSystem() {
    // ORVANE_AUDIO names the backend, and unset or empty means auto. A backend that cannot be made
    // gives way to the one named null.
    const char* backend_spec = std::getenv("ORVANE_AUDIO");
    std::string device;
    auto backend = mediaengine::makeAudioBackend(
        backend_spec != nullptr && *backend_spec != '\0' ? backend_spec : "auto", &device, nullptr);
    if (!backend) {
        backend = mediaengine::makeAudioBackend("null", &device, nullptr);
    }
    return makeWaveSystem(std::move(backend));
}

}  // namespace orvane::media::wave
