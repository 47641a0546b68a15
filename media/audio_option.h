#pragma once
// The audio backend a front end asks for: "null", "pulse[:DEVICE]", "alsa[:DEVICE]" or
// "file:IN.wav[,OUT.wav]" (IN.wav is the microphone, played in a loop; what is heard goes to
// OUT.wav). Checked before it is given to the media library.

#include <string>

namespace orvane::media {

// Hands the backend to the media library for every call from now on. False, with a one-line
// reason, for a description that is malformed or a microphone file that cannot be read.
bool selectAudioBackend(const std::string& backend_spec, std::string* error);

}  // namespace orvane::media
