#pragma once
// Audio without a sound card: the microphone plays a WAV file in a loop (or silence) and what
// the speaker hears is written to a WAV file (or dropped). Capture is paced by the real clock.

#include <filesystem>
#include <optional>

#include "mediaengine/audio_device.h"

namespace orvane::mediaengine {

class FileAudioBackend final : public AudioBackend {
  public:
    // Empty paths make a silent microphone and a speaker that discards.
    FileAudioBackend(std::filesystem::path input, std::filesystem::path output)
        : input_(std::move(input)), output_(std::move(output)) {}

    std::string name() const override {
        return input_.empty() && output_.empty() ? "null" : "file";
    }
    std::vector<AudioDeviceInfo> devices() override;
    std::unique_ptr<AudioCapture> openCapture(const std::string& device, const AudioFormat& format,
                                              std::string* error) override;
    std::unique_ptr<AudioPlayback> openPlayback(const std::string& device,
                                                const AudioFormat& format,
                                                std::string* error) override;

  private:
    const std::filesystem::path input_;
    const std::filesystem::path output_;
};

// Changes the sample rate of mono audio (speexdsp resampler, quality for speech).
std::vector<int16_t> resampleMono(std::span<const int16_t> in, int from_hz, int to_hz);

}  // namespace orvane::mediaengine
