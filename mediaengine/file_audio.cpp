/*
 * Provides the file backend's streams. Capture decodes the input WAV once when opened, converts it
 * to mono at the stream's rate and replays it endlessly at the real-time frame pace. Playback
 * hands each frame to a WAV writer at the stream's rate. Empty paths skip the file on either side,
 * and a resampler that cannot start leaves the capture silent.
 */
#include "mediaengine/file_audio.h"

#include <speex/speex_resampler.h>

#include <algorithm>

#include "mediaengine/frame_clock.h"
#include "mediaengine/wav_file.h"

namespace orvane::mediaengine {
namespace {

class LoopingCapture final : public AudioCapture {
  public:
    LoopingCapture(std::vector<int16_t> samples, const AudioFormat& format)
        : samples_(std::move(samples)),
          clock_(std::chrono::nanoseconds(1000000000LL * format.frame_samples /
                                          format.sample_rate_hz)) {}

    bool read(std::span<int16_t> frame) override {
        clock_.waitNext();
        for (auto& sample : frame) {
            // An empty input gives a zero frame each period and never indexes the empty vector.
            if (samples_.empty()) {
                sample = 0;
                continue;
            }
            sample = samples_[position_];
            // The position wraps to 0 after the last sample, so the file repeats without a gap.
            position_ = (position_ + 1) % samples_.size();
        }
        return true;
    }

  private:
    const std::vector<int16_t> samples_;
    size_t position_ = 0;
    FrameClock clock_;
};

class RecordingPlayback final : public AudioPlayback {
  public:
    explicit RecordingPlayback(std::unique_ptr<WavWriter> writer) : writer_(std::move(writer)) {}
    bool write(std::span<const int16_t> frame) override {
        // A full disk ends the recording, not the call.
        if (writer_ && !writer_->write(frame)) {
            // After the first failed write the writer is gone and later frames are dropped, while
            // write still reports success.
            writer_.reset();
        }
        return true;
    }

  private:
    std::unique_ptr<WavWriter> writer_;
};

}  // namespace

std::vector<int16_t> resampleMono(std::span<const int16_t> in, int from_hz, int to_hz) {
    // Equal rates and empty input need no resampler and come back as a plain copy.
    if (from_hz == to_hz || in.empty()) {
        return {in.begin(), in.end()};
    }
    int err = 0;
    SpeexResamplerState* st = speex_resampler_init(1, spx_uint32_t(from_hz), spx_uint32_t(to_hz),
                                                   SPEEX_RESAMPLER_QUALITY_VOIP, &err);
    if (st == nullptr) {
        // The empty result makes openCapture build a silent microphone.
        return {};
    }
    // Room for the converted length plus 64 samples of slack. For example, 8000 samples going from
    // 16000 to 8000 Hz get 4064 slots; out_len then reports how many were written, and the vector
    // is cut to that.
    std::vector<int16_t> out(size_t(double(in.size()) * to_hz / from_hz) + 64);
    spx_uint32_t in_len = spx_uint32_t(in.size());
    spx_uint32_t out_len = spx_uint32_t(out.size());
    speex_resampler_process_int(st, 0, in.data(), &in_len, out.data(), &out_len);
    speex_resampler_destroy(st);
    out.resize(out_len);
    return out;
}

std::vector<AudioDeviceInfo> FileAudioBackend::devices() {
    return {{"file-in", input_.empty() ? "Silence" : input_.filename().string(), true, true},
            {"file-out", output_.empty() ? "Discard" : output_.filename().string(), false, true}};
}

std::unique_ptr<AudioCapture> FileAudioBackend::openCapture(const std::string&,
                                                            const AudioFormat& format,
                                                            std::string* error) {
    std::vector<int16_t> samples;
    if (!input_.empty()) {
        auto audio = readWavFile(input_, error);
        if (!audio) {
            return nullptr;
        }
        samples = resampleMono(toMono(*audio), audio->sample_rate_hz, format.sample_rate_hz);
    }
    return std::make_unique<LoopingCapture>(std::move(samples), format);
}

std::unique_ptr<AudioPlayback> FileAudioBackend::openPlayback(const std::string&,
                                                              const AudioFormat& format,
                                                              std::string* error) {
    std::unique_ptr<WavWriter> writer;
    if (!output_.empty()) {
        writer = WavWriter::create(output_, format.sample_rate_hz, 1, error);
        if (!writer) {
            return nullptr;
        }
    }
    return std::make_unique<RecordingPlayback>(std::move(writer));
}

}  // namespace orvane::mediaengine
