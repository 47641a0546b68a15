#include "media/audio_option.h"

#include "mediaengine/mediaengine.h"
#include "mediaengine/wav_file.h"

namespace orvane::media {

bool selectAudioBackend(const std::string& spec, std::string* error) {
    const auto fail = [error](const std::string& reason) {
        if (error != nullptr) {
            *error = reason;
        }
        return false;
    };
    if (spec.rfind("file:", 0) == 0) {
        const std::string files = spec.substr(5);
        const std::string input = files.substr(0, files.find(','));
        std::string why;
        if (input.empty()) {
            return fail("file: needs a WAV file to play as the microphone");
        }
        if (!mediaengine::readWavFile(input, &why)) {
            return fail(input + ": " + why);
        }
    } else if (spec != "null" && spec.rfind("pulse", 0) != 0 && spec.rfind("alsa", 0) != 0) {
        return fail("unknown audio backend: " + spec);
    }
    if (TS_SetAudioBackend(spec.c_str()) != TS_OK) {
        return fail("unknown audio backend: " + spec);
    }
    return true;
}

}  // namespace orvane::media
