/*
 * Picks a concrete audio backend lazily and forwards every call to it. The first call of any
 * method runs choose under the mutex, and later calls reuse the stored backend. The choice is
 * therefore made once per object and never revised, even if a sound server starts later.
 */
#include "mediaengine/auto_audio.h"

#include "mediaengine/alsa_audio.h"
#include "mediaengine/file_audio.h"
#include "mediaengine/pulse_audio.h"

namespace orvane::mediaengine {
namespace {

std::unique_ptr<AudioBackend> choose() {
    if (PulseAudioBackend::serverRunning()) {
        return std::make_unique<PulseAudioBackend>();
    }
    // The ALSA backend is built only to ask for its devices; with none it is dropped, and the file
    // backend with empty paths gives a silent microphone and a speaker that discards.
    auto alsa = std::make_unique<AlsaAudioBackend>();
    if (!alsa->devices().empty()) {
        return alsa;
    }
    return std::make_unique<FileAudioBackend>("", "");
}

}  // namespace

AudioBackend& AutoAudioBackend::chosen() const {
    std::lock_guard lock(mutex_);
    if (!chosen_) {
        chosen_ = choose();
    }
    return *chosen_;
}

std::string AutoAudioBackend::name() const {
    return chosen().name();
}

std::vector<AudioDeviceInfo> AutoAudioBackend::devices() {
    return chosen().devices();
}

std::unique_ptr<AudioCapture> AutoAudioBackend::openCapture(const std::string& device,
                                                            const AudioFormat& format,
                                                            std::string* error) {
    return chosen().openCapture(device, format, error);
}

std::unique_ptr<AudioPlayback> AutoAudioBackend::openPlayback(const std::string& device,
                                                              const AudioFormat& format,
                                                              std::string* error) {
    return chosen().openPlayback(device, format, error);
}

}  // namespace orvane::mediaengine
