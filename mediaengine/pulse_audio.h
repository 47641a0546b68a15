#pragma once
// Audio through a PulseAudio server (PipeWire's pulse server works the same way).

#include "mediaengine/audio_device.h"

namespace orvane::mediaengine {

class PulseAudioBackend final : public AudioBackend {
  public:
    std::string name() const override { return "pulse"; }
    // Sinks and sources with their descriptions; monitors of sinks are left out.
    std::vector<AudioDeviceInfo> devices() override;
    std::unique_ptr<AudioCapture> openCapture(const std::string& device, const AudioFormat& format,
                                              std::string* error) override;
    std::unique_ptr<AudioPlayback> openPlayback(const std::string& device,
                                                const AudioFormat& format,
                                                std::string* error) override;

    // True when a server answers within a short time.
    static bool serverRunning();
};

}  // namespace orvane::mediaengine
