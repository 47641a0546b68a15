#pragma once
// Audio that sends back what is heard: every frame written to the speaker becomes, a moment
// later, the microphone's input (an echo test line). Capture is paced by the real clock.

#include "mediaengine/audio_device.h"

namespace orvane::mediaengine {

class EchoAudioBackend final : public AudioBackend {
  public:
    EchoAudioBackend();
    ~EchoAudioBackend() override;

    std::string name() const override { return "echo"; }
    std::vector<AudioDeviceInfo> devices() override;
    std::unique_ptr<AudioCapture> openCapture(const std::string& device, const AudioFormat& format,
                                              std::string* error) override;
    std::unique_ptr<AudioPlayback> openPlayback(const std::string& device,
                                                const AudioFormat& format,
                                                std::string* error) override;

    struct Loop;

  private:
    std::shared_ptr<Loop> loop_;
};

}  // namespace orvane::mediaengine
