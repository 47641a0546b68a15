#pragma once
// The wave-out and wave-in devices: numbered outputs and inputs that play or record PCM blocks
// in a given format, reporting completion through a callback on the device's own thread.
// Backed by the media library's audio device layer; tests plug in their own WaveSystem.

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "media/wave/wave_format.h"

namespace orvane::mediaengine {
class AudioBackend;
}

namespace orvane::media::wave {

// One open output. Destroying it stops what plays at once.
class WaveOut {
  public:
    virtual ~WaveOut() = default;
    // Starts playing the block, endlessly when `loop` is set, until it ends or reset() runs;
    // then `done` runs once on the device's thread. One block at a time: WAVERR_STILLPLAYING
    // while one plays.
    virtual MMRESULT write(std::shared_ptr<const std::vector<uint8_t>> block, bool loop,
                           std::function<void()> done) = 0;
    // Stops at once; returns when the block is no longer played. Its `done` has run by then.
    virtual void reset() = 0;
};

// One open input.
class WaveIn {
  public:
    virtual ~WaveIn() = default;
    // Records into the buffer until it is full or stop() runs; then `done` runs once on the
    // device's thread with the number of bytes recorded. The buffer must outlive the recording.
    virtual MMRESULT start(std::span<uint8_t> buffer, std::function<void(size_t)> done) = 0;
    // Stops recording; returns the bytes recorded so far. Its `done` has run by then.
    virtual size_t stop() = 0;
};

class WaveSystem {
  public:
    virtual ~WaveSystem() = default;
    virtual int outputCount() = 0;
    virtual std::optional<WaveOutCaps> outputCaps(int device) = 0;
    virtual int inputCount() = 0;
    virtual std::optional<WaveInCaps> inputCaps(int device) = 0;
    // Opens the device for the format (device -1, the wave mapper, is the default device):
    // MMSYSERR_BADDEVICEID for a wrong number,
    // WAVERR_BADFORMAT or MMSYSERR_NOTSUPPORTED for a format it cannot take.
    virtual MMRESULT openOutput(int device, const WaveFormat& format,
                                std::unique_ptr<WaveOut>* out) = 0;
    virtual MMRESULT openInput(int device, const WaveFormat& format,
                               std::unique_ptr<WaveIn>* in) = 0;
    // Product names of the mixer devices; each sound output has one.
    virtual std::vector<std::string> mixerNames() = 0;
};

// The wave devices of an audio backend: its outputs and inputs in the order it lists them,
// named by their descriptions.
std::unique_ptr<WaveSystem> makeWaveSystem(std::unique_ptr<mediaengine::AudioBackend> backend);
// The backend named by ORVANE_AUDIO ("pulse", "alsa", "null", ...), else the first that works.
std::unique_ptr<WaveSystem> makeDefaultWaveSystem();

}  // namespace orvane::media::wave
