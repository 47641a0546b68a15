/*
 * Runs the audio device layer directly on ALSA. devices() turns ALSA PCM name hints into input and
 * output entries. openCapture and openPlayback open a blocking mono S16_LE PCM at the format's
 * rate and wrap it in an object that owns and closes the handle. Reads and writes go through
 * transferFrame, which loops until a whole frame has moved.
 */
#include "mediaengine/alsa_audio.h"

#include <alsa/asoundlib.h>

#include <cstdlib>

namespace orvane::mediaengine {
namespace {

snd_pcm_t* openPcm(const std::string& device, snd_pcm_stream_t direction, const AudioFormat& format,
                   std::string* error) {
    snd_pcm_t* pcm = nullptr;
    // An empty device name maps to ALSA's "default" PCM.
    const char* name = device.empty() ? "default" : device.c_str();
    int err = snd_pcm_open(&pcm, name, direction, 0);
    if (err >= 0) {
        // Four frames of buffer: little delay, room for scheduling hiccups.
        err =
            snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 1,
                               unsigned(format.sample_rate_hz), 1,
                               unsigned(4000000LL * format.frame_samples / format.sample_rate_hz));
    }
    // If either the open or the parameter step fails, any handle already opened is closed and the
    // ALSA error text is returned.
    if (err < 0) {
        if (pcm != nullptr) {
            snd_pcm_close(pcm);
        }
        if (error != nullptr) {
            *error = snd_strerror(err);
        }
        return nullptr;
    }
    return pcm;
}

// Reads or writes a whole frame, recovering from over- and underruns.
template <typename Transfer>
bool transferFrame(snd_pcm_t* pcm, size_t samples, Transfer transfer) {
    size_t done = 0;
    while (done < samples) {
        // transfer returns the frames moved or a negative error code; a short transfer continues
        // from `done`.
        const snd_pcm_sframes_t n = transfer(done, samples - done);
        if (n < 0) {
            // Recovery restarts the stream after an xrun, a suspend or an interruption, and the
            // loop then retries the remaining part; if recovery fails, the frame is reported lost.
            if (snd_pcm_recover(pcm, int(n), 1) < 0) {
                return false;
            }
            continue;
        }
        done += size_t(n);
    }
    return true;
}

class AlsaCapture final : public AudioCapture {
  public:
    explicit AlsaCapture(snd_pcm_t* pcm) : pcm_(pcm) {}
    ~AlsaCapture() override { snd_pcm_close(pcm_); }
    bool read(std::span<int16_t> frame) override {
        return transferFrame(pcm_, frame.size(), [&](size_t at, size_t n) {
            return snd_pcm_readi(pcm_, frame.data() + at, n);
        });
    }

  private:
    snd_pcm_t* pcm_;
};

class AlsaPlayback final : public AudioPlayback {
  public:
    explicit AlsaPlayback(snd_pcm_t* pcm) : pcm_(pcm) {}
    ~AlsaPlayback() override {
        // Draining first lets queued frames play out before the handle closes; this blocks until
        // they have played.
        snd_pcm_drain(pcm_);
        snd_pcm_close(pcm_);
    }
    bool write(std::span<const int16_t> frame) override {
        return transferFrame(pcm_, frame.size(), [&](size_t at, size_t n) {
            return snd_pcm_writei(pcm_, frame.data() + at, n);
        });
    }

  private:
    snd_pcm_t* pcm_;
};

// ALSA returns a malloc'd string or null; free releases it, and null becomes an empty string.
std::string hint(void* entry, const char* id) {
    char* value = snd_device_name_get_hint(entry, id);
    std::string text = value ? value : "";
    std::free(value);
    return text;
}

}  // namespace

std::vector<AudioDeviceInfo> AlsaAudioBackend::devices() {
    std::vector<AudioDeviceInfo> list;
    void** hints = nullptr;
    // Card -1 asks for hints from all cards.
    if (snd_device_name_hint(-1, "pcm", &hints) < 0) {
        return list;
    }
    for (void** entry = hints; *entry != nullptr; ++entry) {
        const std::string name = hint(*entry, "NAME");
        std::string description = hint(*entry, "DESC");
        const std::string io = hint(*entry, "IOID");
        // Entries without a name, and the "null" PCM, are left out of the list.
        if (name.empty() || name == "null") {
            continue;
        }
        // Only the first newline is replaced, which joins a two-line description into one line.
        if (const auto newline = description.find('\n'); newline != std::string::npos) {
            description[newline] = ' ';
        }
        const bool is_default = name == "default";
        // A missing IOID means the PCM works both ways, so it gets one entry per direction.
        if (io.empty() || io == "Input") {
            list.push_back({name, description, true, is_default});
        }
        if (io.empty() || io == "Output") {
            list.push_back({name, description, false, is_default});
        }
    }
    snd_device_name_free_hint(hints);
    return list;
}

std::unique_ptr<AudioCapture> AlsaAudioBackend::openCapture(const std::string& device,
                                                            const AudioFormat& format,
                                                            std::string* error) {
    snd_pcm_t* pcm = openPcm(device, SND_PCM_STREAM_CAPTURE, format, error);
    return pcm ? std::make_unique<AlsaCapture>(pcm) : nullptr;
}

std::unique_ptr<AudioPlayback> AlsaAudioBackend::openPlayback(const std::string& device,
                                                              const AudioFormat& format,
                                                              std::string* error) {
    snd_pcm_t* pcm = openPcm(device, SND_PCM_STREAM_PLAYBACK, format, error);
    return pcm ? std::make_unique<AlsaPlayback>(pcm) : nullptr;
}

}  // namespace orvane::mediaengine
