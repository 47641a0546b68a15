/*
 * Parses a backend description of the form KIND[:REST] and builds the matching audio backend. The
 * REST part becomes the device name for pulse and alsa, or the input and output file names for
 * file. Unknown descriptions give null with an error message.
 */
#include <string_view>

#include "mediaengine/alsa_audio.h"
#include "mediaengine/audio_device.h"
#include "mediaengine/auto_audio.h"
#include "mediaengine/echo_audio.h"
#include "mediaengine/file_audio.h"
#include "mediaengine/pulse_audio.h"

namespace orvane::mediaengine {

std::unique_ptr<AudioBackend> makeAudioBackend(const std::string& backend_spec, std::string* device,
                                               std::string* error) {
    const auto colon = backend_spec.find(':');
    // With no colon, substr takes the whole string, so "alsa" gives kind "alsa" and an empty rest.
    const std::string kind = backend_spec.substr(0, colon);
    const std::string rest = colon == std::string::npos ? "" : backend_spec.substr(colon + 1);
    if (device != nullptr) {
        device->clear();
    }
    // "null" is a file backend with no files. "null:x" matches nothing here and ends as an unknown
    // backend.
    if (kind == "null" && rest.empty()) {
        return std::make_unique<FileAudioBackend>("", "");
    }
    if (kind == "echo" && rest.empty()) {
        return std::make_unique<EchoAudioBackend>();
    }
    if (kind == "file") {
        const auto comma = rest.find(',');
        // "file:in.wav,out.wav" splits into "in.wav" and "out.wav"; without a comma the output
        // name is empty.
        const std::string in = rest.substr(0, comma);
        const std::string out = comma == std::string::npos ? "" : rest.substr(comma + 1);
        if (in.empty()) {
            if (error != nullptr) {
                *error = "file: needs an input WAV file";
            }
            return nullptr;
        }
        return std::make_unique<FileAudioBackend>(in, out);
    }
    if (kind == "pulse" || kind == "alsa") {
        if (device != nullptr) {
            *device = rest;
        }
        if (kind == "pulse") {
            return std::make_unique<PulseAudioBackend>();
        }
        return std::make_unique<AlsaAudioBackend>();
    }
    // The rest is ignored here, so "auto:x" also gives the automatic backend.
    if (kind == "auto" || backend_spec.empty()) {
        return std::make_unique<AutoAudioBackend>();
    }
    if (error != nullptr) {
        *error = "unknown audio backend '" + backend_spec + "'";
    }
    return nullptr;
}

}  // namespace orvane::mediaengine
