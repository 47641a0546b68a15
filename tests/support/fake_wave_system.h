/*
 * Implements the wave device interface in memory. Tests fill outputs and inputs beforehand and
 * read events and input_attempts afterwards. Each opened output logs its writes, resets and close
 * into the system's event list and registers in live_, so finishOutput can complete a pending
 * write as a device would once the block has played. Inputs fill the given buffer at start but
 * report the count only when stopped. Nothing here locks, and the system must outlive every device
 * it hands out, since each Output keeps a reference to it.
 */
#pragma once
// A stand-in for the wave devices: outputs and inputs with chosen names, capabilities and
// accepted formats, recording every open, write and reset. Blocks "play" until the test ends
// them (finishOutput) and inputs deliver a chosen number of bytes.

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "media/wave/wave_device.h"

namespace orvane::test {

using media::wave::MMRESULT;
using media::wave::WaveFormat;

struct FakeOutputDevice {
    std::string name;
    bool supports_volume = true;
    bool caps_fail = false;
};

struct FakeInputDevice {
    std::string name;
    uint32_t format_bits = media::wave::WAVE_FORMAT_ALL_STANDARD;
    // Formats the device opens; every other one gets `refusal`.
    std::vector<WaveFormat> accepted = {};
    // With the default empty accepted list, every open of the device fails with this code.
    MMRESULT refusal = media::wave::MMSYSERR_NOTSUPPORTED;
    size_t bytes_to_record = 0;  // what arrives before stop (at most the buffer)
};

// format is filled only for Open; block and loop only for Write.
struct OutputEvent {
    enum Kind { Open, Write, Reset, Close } kind;
    int device = 0;
    WaveFormat format;
    std::vector<uint8_t> block;
    bool loop = false;
};

class FakeWaveSystem final : public media::wave::WaveSystem {
  public:
    std::vector<FakeOutputDevice> outputs;
    std::vector<FakeInputDevice> inputs;
    std::vector<OutputEvent> events;         // in order
    std::vector<WaveFormat> input_attempts;  // every openInput format, in order
    // A failure code set here makes each open of a valid output fail with it, and no Open event is
    // logged.
    MMRESULT output_open_result = media::wave::MMSYSERR_NOERROR;

    int outputCount() override { return int(outputs.size()); }
    int inputCount() override { return int(inputs.size()); }
    std::optional<media::wave::WaveOutCaps> outputCaps(int device) override {
        // An out-of-range device, or one marked caps_fail, yields no capabilities.
        if (device < 0 || size_t(device) >= outputs.size() || outputs[size_t(device)].caps_fail) {
            return std::nullopt;
        }
        const auto& d = outputs[size_t(device)];
        return media::wave::WaveOutCaps{d.name, d.supports_volume};
    }
    std::optional<media::wave::WaveInCaps> inputCaps(int device) override {
        if (device < 0 || size_t(device) >= inputs.size()) {
            return std::nullopt;
        }
        const auto& d = inputs[size_t(device)];
        return media::wave::WaveInCaps{d.name, d.format_bits};
    }
    // One mixer name per output, in device order.
    std::vector<std::string> mixerNames() override {
        std::vector<std::string> names;
        for (const auto& d : outputs) {
            names.push_back(d.name);
        }
        return names;
    }

    MMRESULT openOutput(int device, const WaveFormat& format,
                        std::unique_ptr<media::wave::WaveOut>* out) override {
        // The device id is checked first, so a bad id reports BADDEVICEID even when
        // output_open_result is set.
        if (device < 0 || size_t(device) >= outputs.size()) {
            return media::wave::MMSYSERR_BADDEVICEID;
        }
        if (output_open_result != media::wave::MMSYSERR_NOERROR) {
            return output_open_result;
        }
        events.push_back({OutputEvent::Open, device, format, {}, false});
        *out = std::make_unique<Output>(*this, device);
        return media::wave::MMSYSERR_NOERROR;
    }

    MMRESULT openInput(int device, const WaveFormat& format,
                       std::unique_ptr<media::wave::WaveIn>* in) override {
        if (device < 0 || size_t(device) >= inputs.size()) {
            return media::wave::MMSYSERR_BADDEVICEID;
        }
        // Recorded before the format check, so refused formats appear here too; calls with a bad
        // device id do not.
        input_attempts.push_back(format);
        const auto& d = inputs[size_t(device)];
        if (std::find(d.accepted.begin(), d.accepted.end(), format) == d.accepted.end()) {
            return d.refusal;
        }
        *in = std::make_unique<Input>(d.bytes_to_record);
        return media::wave::MMSYSERR_NOERROR;
    }

    // Ends the block of the newest output still playing, as the device does when it has played
    // it through.
    void finishOutput() {
        // live_ is in opening order, so walking it backwards finds the newest output. When none is
        // playing, nothing happens.
        for (auto it = live_.rbegin(); it != live_.rend(); ++it) {
            if ((*it)->playing()) {
                (*it)->finish();
                return;
            }
        }
    }

    // Copies the matching events in their logged order.
    std::vector<OutputEvent> eventsOf(OutputEvent::Kind kind) const {
        std::vector<OutputEvent> found;
        std::copy_if(events.begin(), events.end(), std::back_inserter(found),
                     [kind](const OutputEvent& e) { return e.kind == kind; });
        return found;
    }

  private:
    class Output final : public media::wave::WaveOut {
      public:
        Output(FakeWaveSystem& system, int device) : system_(system), device_(device) {
            system_.live_.push_back(this);
        }
        // Destroying an output while it plays logs Reset, runs its done callback, then logs Close.
        ~Output() override {
            reset();
            std::erase(system_.live_, this);
            system_.events.push_back({OutputEvent::Close, device_, {}, {}, false});
        }
        MMRESULT write(std::shared_ptr<const std::vector<uint8_t>> block, bool loop,
                       std::function<void()> done) override {
            // Stores a copy of the block's bytes; a later write replaces the stored callback.
            system_.events.push_back({OutputEvent::Write, device_, {}, *block, loop});
            playing_ = true;
            done_ = std::move(done);
            return media::wave::MMSYSERR_NOERROR;
        }
        void reset() override {
            // A reset of an idle output logs nothing.
            if (!playing_) {
                return;
            }
            system_.events.push_back({OutputEvent::Reset, device_, {}, {}, false});
            finish();
        }
        bool playing() const { return playing_; }
        // playing_ is cleared and the callback taken out before it runs. A callback that writes
        // again thus keeps its new callback, and one that resets sees an idle output and cannot
        // run itself twice. A moved-from std::function is in an unspecified state, hence the
        // explicit nullptr.
        void finish() {
            playing_ = false;
            if (auto done = std::move(done_)) {
                done_ = nullptr;
                done();
            }
        }

      private:
        FakeWaveSystem& system_;
        int device_;
        bool playing_ = false;
        std::function<void()> done_;
    };

    class Input final : public media::wave::WaveIn {
      public:
        explicit Input(size_t bytes) : bytes_(bytes) {}
        MMRESULT start(std::span<uint8_t> buffer, std::function<void(size_t)> done) override {
            // Fills at most the buffer: 5000 bytes to record into a 4000-byte buffer records 4000.
            // The bytes follow i * 7 + 1 truncated to 8 bits (1, 8, 15, ...).
            recorded_ = std::min(bytes_, buffer.size());
            for (size_t i = 0; i < recorded_; ++i) {
                buffer[i] = uint8_t(i * 7 + 1);
            }
            done_ = std::move(done);
            return media::wave::MMSYSERR_NOERROR;
        }
        // Runs the done callback only on the first stop after start; every stop returns the
        // recorded count.
        size_t stop() override {
            if (done_) {
                done_(recorded_);
                done_ = nullptr;
            }
            return recorded_;
        }

      private:
        size_t bytes_;
        size_t recorded_ = 0;
        std::function<void(size_t)> done_;
    };

    // The outputs currently open, not owned here. Each adds itself when constructed and removes
    // itself when destroyed.
    std::vector<Output*> live_;
};

}  // namespace orvane::test
