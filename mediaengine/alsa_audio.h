/*
 * Declares the ALSA backend of the audio device layer, named "alsa". It lists ALSA PCM devices and
 * opens them for mono 16-bit capture and playback, with the open errors passed back as text.
 */
#pragma once
// Audio straight on ALSA, for machines without a sound server.

#include "mediaengine/audio_device.h"

namespace orvane::mediaengine {

class AlsaAudioBackend final : public AudioBackend {
  public:
    std::string name() const override { return "alsa"; }
    std::vector<AudioDeviceInfo> devices() override;
    std::unique_ptr<AudioCapture> openCapture(const std::string& device, const AudioFormat& format,
                                              std::string* error) override;
    std::unique_ptr<AudioPlayback> openPlayback(const std::string& device,
                                                const AudioFormat& format,
                                                std::string* error) override;
};

}  // namespace orvane::mediaengine
