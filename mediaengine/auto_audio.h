#pragma once
// The backend of "auto": PulseAudio when a server answers, else ALSA when it has devices, else
// silence. The choice waits for the first device list or stream, so a phone that never opens a
// device never loads a sound library nor asks a sound server anything.

#include <memory>
#include <mutex>

#include "mediaengine/audio_device.h"

namespace orvane::mediaengine {

class AutoAudioBackend final : public AudioBackend {
  public:
    std::string name() const override;
    std::vector<AudioDeviceInfo> devices() override;
    std::unique_ptr<AudioCapture> openCapture(const std::string& device, const AudioFormat& format,
                                              std::string* error) override;
    std::unique_ptr<AudioPlayback> openPlayback(const std::string& device,
                                                const AudioFormat& format,
                                                std::string* error) override;

  private:
    AudioBackend& chosen() const;

    mutable std::mutex mutex_;  // guards chosen_
    mutable std::unique_ptr<AudioBackend> chosen_;
};

}  // namespace orvane::mediaengine
