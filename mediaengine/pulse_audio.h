#pragma once
// Audio through a PulseAudio server (PipeWire's pulse server works the same way), on its
// asynchronous API: one mainloop thread serves every stream open at the same time.

#include <memory>
#include <mutex>

#include "mediaengine/audio_device.h"

namespace orvane::mediaengine {

class PulseConnection;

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

  private:
    // The connection the streams open now share; made again once the last one has closed.
    std::shared_ptr<PulseConnection> connection(std::string* error);

    std::mutex mutex_;  // guards connection_
    std::weak_ptr<PulseConnection> connection_;
};

}  // namespace orvane::mediaengine
