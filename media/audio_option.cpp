/*
 * Validates an audio backend description, then hands it to the media library. Only a "file:"
 * description is checked in depth, by parsing its microphone WAV. Descriptions starting "pulse" or
 * "alsa", and "null" itself, pass unchanged, and anything else is refused before the library sees
 * it.
 */
#include "media/audio_option.h"

#include "mediaengine/mediaengine.h"
#include "mediaengine/wav_file.h"

namespace orvane::media {

bool selectAudioBackend(const std::string& backend_spec, std::string* error) {
    // Stores the reason only when the caller gave somewhere to put it, and yields false so that
    // each failure is a single return.
    const auto fail = [error](const std::string& reason) {
        if (error != nullptr) {
            *error = reason;
        }
        return false;
    };
    if (backend_spec.rfind("file:", 0) == 0) {
        const std::string files = backend_spec.substr(5);
        // For "file:in.wav,out.wav" the input is "in.wav"; with no comma, find gives npos and the
        // whole remainder is the input.
        const std::string input = files.substr(0, files.find(','));
        std::string why;
        if (input.empty()) {
            return fail("file: needs a WAV file to play as the microphone");
        }
        if (!mediaengine::readWavFile(input, &why)) {
            return fail(input + ": " + why);
        }
    } else if (backend_spec != "null" && backend_spec.rfind("pulse", 0) != 0 &&
               backend_spec.rfind("alsa", 0) != 0) {
        return fail("unknown audio backend: " + backend_spec);
    }
    // A description that passes the checks above can still be refused by the library; it is
    // reported with the same message.
    if (TS_SetAudioBackend(backend_spec.c_str()) != TS_OK) {
        return fail("unknown audio backend: " + backend_spec);
    }
    return true;
}

}  // namespace orvane::media
