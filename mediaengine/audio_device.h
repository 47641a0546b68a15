#pragma once
// The audio device layer: capture and playback of 16-bit mono audio at one fixed rate, in
// frames of fixed size. read() and write() block for about one frame of real time, so a loop of
// read, process, write runs at the device's pace without spinning.

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace orvane::mediaengine {

struct AudioFormat {
    int sample_rate_hz = 8000;
    int frame_samples = 80;  // 10 ms
};

struct AudioDeviceInfo {
    std::string name;         // what the backend opens
    std::string description;  // what the user recognises
    bool is_input = false;
    bool is_default = false;
};

class AudioCapture {
  public:
    virtual ~AudioCapture() = default;
    // Fills one frame; false when the device is gone.
    virtual bool read(std::span<int16_t> frame) = 0;
};

class AudioPlayback {
  public:
    virtual ~AudioPlayback() = default;
    // Queues one frame; false when the device is gone.
    virtual bool write(std::span<const int16_t> frame) = 0;

    // A device with a thread of its own may run a call's whole audio there, when capture is a
    // device of the same thread: deliver runs for each frame captured, as it comes, and fill for
    // the frames the speaker needs (whole frames, as many as it asks for at once), until
    // stopPulling(); neither read() nor write() is used meanwhile. False when the device cannot.
    using Deliver = std::function<void(std::span<int16_t> frame)>;
    using Fill = std::function<void(std::span<int16_t> frames)>;
    virtual bool startPulling(AudioCapture& /*capture*/, Deliver /*deliver*/, Fill /*fill*/) {
        return false;
    }
    // Once it returns, neither deliver nor fill runs or will run. Never from inside them, and
    // before either device goes.
    virtual void stopPulling() {}
};

class AudioBackend {
  public:
    virtual ~AudioBackend() = default;
    virtual std::string name() const = 0;
    virtual std::vector<AudioDeviceInfo> devices() = 0;
    // device "" opens the default device. Returns null and sets error on failure.
    virtual std::unique_ptr<AudioCapture> openCapture(const std::string& device,
                                                      const AudioFormat& format,
                                                      std::string* error) = 0;
    virtual std::unique_ptr<AudioPlayback> openPlayback(const std::string& device,
                                                        const AudioFormat& format,
                                                        std::string* error) = 0;
};

// Makes the backend a description names: "null", "echo", "file:IN.wav[,OUT.wav]", "pulse[:DEVICE]",
// "alsa[:DEVICE]" or "auto". device receives the DEVICE part. Null and error set on bad specs.
std::unique_ptr<AudioBackend> makeAudioBackend(const std::string& backend_spec, std::string* device,
                                               std::string* error);

}  // namespace orvane::mediaengine
