#pragma once
// The streams of the PulseAudio backend. Their callbacks run on the connection's mainloop
// thread and meet the caller's thread in a small sample buffer: read() waits for captured audio;
// write() queues audio that the mainloop thread hands over whenever the server asks for more.
// The caller's thread wakes the mainloop thread only when it falls behind the server's pace.
// A playback stream can instead run a call on the mainloop thread: the captured frames of the
// same connection are handed over there as they come (at real-time pace), and the speaker's
// frames are asked for there as the server asks for them.

#include <memory>
#include <string>

#include "mediaengine/audio_device.h"
#include "mediaengine/pulse_connection.h"

namespace orvane::mediaengine {

// device "" is the server's default. Null, with the reason in error, when the stream does not
// come up.
std::unique_ptr<AudioCapture> openPulseCapture(std::shared_ptr<PulseConnection> connection,
                                               const std::string& device, const AudioFormat& format,
                                               std::string* error);
std::unique_ptr<AudioPlayback> openPulsePlayback(std::shared_ptr<PulseConnection> connection,
                                                 const std::string& device,
                                                 const AudioFormat& format, std::string* error);

}  // namespace orvane::mediaengine
