// The library's C interface. One library state per process, guarded by one lock; channels run
// their own threads and take only what they need from it.
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "mediaengine/audio_device.h"
#include "mediaengine/builtin_codecs.h"
#include "mediaengine/media_channel.h"
#include "mediaengine/mediaengine.h"
#include "mediaengine/registered_codec.h"
#include "mediaengine/voice_controls.h"

namespace orvane::mediaengine {
namespace {

// An unset or empty ORVANE_AUDIO means "auto". The variable is read once, when the library state
// is first built.
std::string defaultBackendSpec() {
    const char* backend_spec = std::getenv("ORVANE_AUDIO");
    return backend_spec != nullptr && *backend_spec != '\0' ? backend_spec : "auto";
}

// The single process-wide state behind the TS_ calls. Calls made through withLibrary hold its
// mutex for their whole body.
struct Library {
    std::mutex mutex;  // guards everything here
    // Counts TS_Init calls not yet matched by TS_Exit. The state is live only while this is above
    // zero.
    int open_count = 0;
    int log_level = 0;
    std::string backend_spec = defaultBackendSpec();
    std::unique_ptr<AudioBackend> backend;
    std::string backend_device;  // the device part of the backend description
    std::string input_device;
    std::string output_device;
    VoiceControls controls;
    std::vector<CodecSpec> codecs;
    // Channels by the number handed to the caller. Numbers start at 1 and are never reused, not
    // even after TS_Exit.
    std::map<int, std::unique_ptr<MediaChannel>> channels;
    int next_channel = 1;

    // Null for a number that was never created or has been deleted.
    MediaChannel* channel(int number) {
        const auto found = channels.find(number);
        return found == channels.end() ? nullptr : found->second.get();
    }
    bool open() const { return open_count > 0; }

    // Picks the device of the given direction whose name or description matches; "" and
    // "default" pick the backend's default.
    bool resolveDevice(const char* wanted, bool input, std::string* resolved) {
        const std::string name = wanted != nullptr ? wanted : "";
        if (name.empty() || name == "default") {
            *resolved = backend_device;
            return true;
        }
        // Backends named "null" or "file" accept any device name and resolve it to the empty name.
        if (backend->name() == "null" || backend->name() == "file") {
            *resolved = "";
            return true;
        }
        // The backend's name for the device is what gets stored, even when the match was on its
        // description. When nothing matches, *resolved is left untouched.
        for (const auto& device : backend->devices()) {
            if (device.is_input == input && (device.name == name || device.description == name)) {
                *resolved = device.name;
                return true;
            }
        }
        return false;
    }
};

// Opens the devices of a running channel again: the chosen one, else the default one.
AudioDevices reopener(const std::string& backend_spec, const std::string& input,
                      const std::string& output) {
    const AudioFormat format{kSampleRateHz, kAudioFrameSamples};
    AudioDevices devices;
    // The lambdas copy the spec and the device names, so they keep working after the lock is
    // released or the library settings change. Each call builds a fresh backend, and a named
    // device that no longer opens falls back to the default.
    devices.capture = [=]() -> std::unique_ptr<AudioCapture> {
        auto backend = makeAudioBackend(backend_spec, nullptr, nullptr);
        if (!backend) {
            return nullptr;
        }
        auto capture = backend->openCapture(input, format, nullptr);
        return capture ? std::move(capture) : backend->openCapture("", format, nullptr);
    };
    devices.playback = [=]() -> std::unique_ptr<AudioPlayback> {
        auto backend = makeAudioBackend(backend_spec, nullptr, nullptr);
        if (!backend) {
            return nullptr;
        }
        auto playback = backend->openPlayback(output, format, nullptr);
        return playback ? std::move(playback) : backend->openPlayback("", format, nullptr);
    };
    return devices;
}

Library& library() {
    // Built on first use; the language makes that first construction thread-safe.
    static Library instance;
    return instance;
}

void copyName(char* out, size_t size, const std::string& text) {
    // Copies at most size - 1 bytes and always terminates, so long names are cut. size must be at
    // least 1.
    std::strncpy(out, text.c_str(), size - 1);
    out[size - 1] = '\0';
}

// Runs body under the library lock when the library is open, or returns the error code.
template <typename Body>
int withLibrary(Body body) {
    Library& lib = library();
    // The mutex is not recursive, so body must not call another function that goes through
    // withLibrary.
    std::lock_guard lock(lib.mutex);
    if (!lib.open()) {
        return TS_ERR_NOT_INITIALIZED;
    }
    return body(lib);
}

// Runs body under the library lock with the open channel, or returns the error code.
template <typename Body>
int withChannel(int number, Body body) {
    return withLibrary([&](Library& lib) -> int {
        // A closed library is reported before an unknown channel.
        MediaChannel* channel = lib.channel(number);
        if (channel == nullptr) {
            return TS_ERR_NO_CHANNEL;
        }
        return body(lib, *channel);
    });
}

int setGain(std::atomic<int>& target, int gain) {
    return withLibrary([&](Library&) -> int {
        // Gains outside 0..65535 are clamped: 70000 becomes 65535.
        target = std::clamp(gain, 0, 0xFFFF);
        return TS_OK;
    });
}

int getGain(const std::atomic<int>& source, int* gain) {
    // Reads the atomic without the lock and without checking that the library is open.
    if (gain == nullptr) {
        return TS_ERR_BAD_ARGUMENT;
    }
    *gain = source;
    return TS_OK;
}

}  // namespace
}  // namespace orvane::mediaengine

using namespace orvane::mediaengine;

extern "C" {

int TS_Init(void) {
    Library& lib = library();
    std::lock_guard lock(lib.mutex);
    // Reference counted: only the first call builds the backend and the codec list, and later
    // calls just count.
    if (lib.open_count++ > 0) {
        return TS_OK;
    }
    std::string error;
    lib.backend = makeAudioBackend(lib.backend_spec, &lib.backend_device, &error);
    if (!lib.backend) {
        // A backend spec that cannot be built falls back to the "null" backend, so TS_Init does
        // not fail on it. The error text is dropped.
        lib.backend = makeAudioBackend("null", &lib.backend_device, &error);
    }
    // Registered codecs do not survive a TS_Exit and TS_Init cycle: the list restarts from the
    // built-in set.
    lib.codecs = builtinCodecs();
    return TS_OK;
}

int TS_SetLogLevel(int level) {
    return withLibrary([&](Library& lib) -> int {
        lib.log_level = level;
        return TS_OK;
    });
}

int TS_Exit(void) {
    Library& lib = library();
    std::map<int, std::unique_ptr<MediaChannel>> channels;
    {
        std::lock_guard lock(lib.mutex);
        if (!lib.open()) {
            return TS_ERR_NOT_INITIALIZED;
        }
        // Only the call that balances the first TS_Init tears down. Device choices, controls, log
        // level and the channel counter stay as they are.
        if (--lib.open_count > 0) {
            return TS_OK;
        }
        channels.swap(lib.channels);
        lib.backend.reset();
        lib.codecs.clear();
    }
    // Channels stop outside the lock: their threads may be waiting for it.
    channels.clear();
    return TS_OK;
}

int TS_SetAudioBackend(const char* backend_spec) {
    if (backend_spec == nullptr) {
        return TS_ERR_BAD_ARGUMENT;
    }
    std::string device;
    std::string error;
    // The spec is checked by building it before the lock is taken. A spec that fails leaves
    // everything unchanged.
    auto backend = makeAudioBackend(backend_spec, &device, &error);
    if (!backend) {
        return TS_ERR_BAD_ARGUMENT;
    }
    Library& lib = library();
    std::lock_guard lock(lib.mutex);
    // Stored even while closed, so the next TS_Init uses it; in that case the backend built here
    // is discarded.
    lib.backend_spec = backend_spec;
    if (lib.open()) {
        lib.backend = std::move(backend);
        lib.backend_device = device;
        // Switching backends resets both device choices to the new backend's default. Channels
        // already started keep the spec and names captured in their reopener.
        lib.input_device = device;
        lib.output_device = device;
    }
    return TS_OK;
}

int TSVoice_SetInputDevice(const char* name) {
    return withLibrary([&](Library& lib) -> int {
        std::string resolved;
        if (!lib.resolveDevice(name, true, &resolved)) {
            // An output name given for both directions: record from the default microphone.
            lib.input_device = lib.backend_device;
            return TS_ERR_NO_DEVICE;
        }
        lib.input_device = resolved;
        return TS_OK;
    });
}

int TSVoice_SetOutputDevice(const char* name) {
    return withLibrary([&](Library& lib) -> int {
        std::string resolved;
        // Unlike the input, a failed lookup leaves the previous output choice in place.
        if (!lib.resolveDevice(name, false, &resolved)) {
            return TS_ERR_NO_DEVICE;
        }
        lib.output_device = resolved;
        return TS_OK;
    });
}

int TSVoice_GetDevices(TSDeviceInfo* devices, int capacity) {
    return withLibrary([&](Library& lib) -> int {
        if (capacity < 0 || (capacity > 0 && devices == nullptr)) {
            return TS_ERR_BAD_ARGUMENT;
        }
        const auto list = lib.backend->devices();
        // Fills at most capacity entries but returns the full count. With 5 devices and capacity 2
        // it fills 2 and returns 5, so a call with capacity 0 sizes the buffer.
        for (int i = 0; i < capacity && size_t(i) < list.size(); ++i) {
            copyName(devices[i].name, sizeof(devices[i].name), list[i].name);
            copyName(devices[i].description, sizeof(devices[i].description), list[i].description);
            devices[i].is_input = list[i].is_input;
            devices[i].is_default = list[i].is_default;
        }
        return int(list.size());
    });
}

int TSVoice_CreateChannel(int* channel) {
    return withLibrary([&](Library& lib) -> int {
        if (channel == nullptr) {
            return TS_ERR_BAD_ARGUMENT;
        }
        // Numbers come from a counter that only grows.
        const int number = lib.next_channel++;
        lib.channels[number] = std::make_unique<MediaChannel>(number, lib.controls);
        *channel = number;
        return TS_OK;
    });
}

int TSVoice_RegisterCodec(int channel, const TSCodecRoutines* routines, uint8_t context) {
    if (routines == nullptr) {
        return TS_ERR_BAD_ARGUMENT;
    }
    return withChannel(channel, [&](Library& lib, MediaChannel&) -> int {
        // The codec list belongs to the library and all channels share it; the channel number is
        // only checked to exist.
        auto backend_spec = registeredCodec(*routines, context);
        if (!backend_spec) {
            return TS_ERR_BAD_ARGUMENT;
        }
        // A codec with the same name replaces its entry in place, so indices seen through
        // TSVoice_GetCodecParams stay put. A new name is appended.
        for (auto& codec : lib.codecs) {
            if (codec.name == backend_spec->name) {
                codec = std::move(*backend_spec);
                return TS_OK;
            }
        }
        lib.codecs.push_back(std::move(*backend_spec));
        return TS_OK;
    });
}

int TSVoice_SetRealDuplexParams(const TSRealDuplexParams* params) {
    return withLibrary([&](Library& lib) -> int {
        if (params == nullptr) {
            return TS_ERR_BAD_ARGUMENT;
        }
        lib.controls.setDuplex(*params);
        return TS_OK;
    });
}

int TSVoice_GetRealDuplexParams(TSRealDuplexParams* params) {
    if (params == nullptr) {
        return TS_ERR_BAD_ARGUMENT;
    }
    *params = library().controls.duplex();
    return TS_OK;
}

int TSVoice_GetCodecsCount(int* count) {
    return withLibrary([&](Library& lib) -> int {
        if (count == nullptr) {
            return TS_ERR_BAD_ARGUMENT;
        }
        *count = int(lib.codecs.size());
        return TS_OK;
    });
}

int TSVoice_GetCodecParams(int index, TSCodecParams* params) {
    return withLibrary([&](Library& lib) -> int {
        // The caller must set version to TS_CODEC_PARAMS_VERSION before the call. index runs from
        // 0 to the count from TSVoice_GetCodecsCount minus one.
        if (params == nullptr || params->version != TS_CODEC_PARAMS_VERSION || index < 0 ||
            size_t(index) >= lib.codecs.size()) {
            return TS_ERR_BAD_ARGUMENT;
        }
        const CodecSpec& codec = lib.codecs[size_t(index)];
        copyName(params->name, sizeof(params->name), codec.name);
        params->payload_type = codec.payload_type;
        // Every codec reports the engine's rate, wide-band registered ones included, because their
        // resampling happens inside.
        params->sample_rate_hz = kSampleRateHz;
        params->frame_samples = codec.frame_samples;
        params->bitrate_bps = codec.bitrate_bps;
        return TS_OK;
    });
}

int TSVoice_SetEncoderParams(int channel, const TSEncoderParams* params) {
    if (params == nullptr) {
        return TS_ERR_BAD_ARGUMENT;
    }
    return withChannel(channel, [&](Library& lib, MediaChannel& ch) -> int {
        // Checking the parameters against the shared codec list, and the return code, are left to
        // the channel.
        return ch.setEncoder(*params, lib.codecs);
    });
}

int TSVoice_GetArsParams(int channel, TSArsParams* params) {
    if (params == nullptr) {
        return TS_ERR_BAD_ARGUMENT;
    }
    return withChannel(channel, [&](Library&, MediaChannel& ch) -> int {
        *params = ch.ars();
        return TS_OK;
    });
}

int TSVoice_SetArsParams(int channel, const TSArsParams* params) {
    if (params == nullptr) {
        return TS_ERR_BAD_ARGUMENT;
    }
    return withChannel(channel, [&](Library&, MediaChannel& ch) -> int {
        ch.setArs(*params);
        return TS_OK;
    });
}

int TSVoice_StartChannel(int channel, const TSChannelConfig* config) {
    if (config == nullptr) {
        return TS_ERR_BAD_ARGUMENT;
    }
    return withChannel(channel, [&](Library& lib, MediaChannel& ch) -> int {
        // An encoder must be set through TSVoice_SetEncoderParams first.
        if (!ch.hasEncoder()) {
            return TS_ERR_NO_CODEC;
        }
        const AudioFormat format{kSampleRateHz, kAudioFrameSamples};
        std::string error;
        // Both directions are opened from the library's current backend with the chosen device
        // names. If either fails, the one that did open is released on return and nothing starts.
        auto capture = lib.backend->openCapture(lib.input_device, format, &error);
        auto playback = lib.backend->openPlayback(lib.output_device, format, &error);
        if (!capture || !playback) {
            return TS_ERR_NO_DEVICE;
        }
        // The reopener is bound to the spec and device names as they stand at this moment.
        return ch.start(*config, lib.codecs, std::move(capture), std::move(playback),
                        reopener(lib.backend_spec, lib.input_device, lib.output_device));
    });
}

int TSVoice_SetDecodeSettings(int channel, const TSDecodeSettings* settings) {
    if (settings == nullptr) {
        return TS_ERR_BAD_ARGUMENT;
    }
    return withChannel(channel, [&](Library&, MediaChannel& ch) -> int {
        ch.setDecodeSettings(*settings);
        return TS_OK;
    });
}

int TSVoice_PushDTMFEvent(int channel, char key, int duration_ms) {
    return withChannel(
        channel, [&](Library&, MediaChannel& ch) -> int { return ch.pushDtmf(key, duration_ms); });
}

int TSVoice_SetSpeakerGain(int gain) {
    return setGain(library().controls.speaker_gain, gain);
}
int TSVoice_GetSpeakerGain(int* gain) {
    return getGain(library().controls.speaker_gain, gain);
}
int TSVoice_SetMicGain(int gain) {
    return setGain(library().controls.mic_gain, gain);
}
int TSVoice_GetMicGain(int* gain) {
    return getGain(library().controls.mic_gain, gain);
}

int TSVoice_SetMicMute(int mute) {
    return withLibrary([&](Library& lib) -> int {
        // Any nonzero value mutes.
        lib.controls.mic_muted = mute != 0;
        return TS_OK;
    });
}

int TSVoice_GetChannelStats(int channel, TSChannelStats* stats) {
    if (stats == nullptr) {
        return TS_ERR_BAD_ARGUMENT;
    }
    return withChannel(channel, [&](Library&, MediaChannel& ch) -> int {
        *stats = ch.stats();
        return TS_OK;
    });
}

int TSVoice_StopChannel(int channel) {
    return withChannel(channel, [&](Library&, MediaChannel& ch) -> int {
        // The channel stays registered; only TSVoice_DeleteChannel removes it.
        ch.stop();
        return TS_OK;
    });
}

int TSVoice_DeleteChannel(int channel) {
    std::unique_ptr<MediaChannel> doomed;
    const int result = withChannel(channel, [&](Library& lib, MediaChannel&) -> int {
        // The channel is moved out under the lock and destroyed after the lock is released, as in
        // TS_Exit. For an unknown number, doomed stays empty and reset does nothing.
        doomed = std::move(lib.channels[channel]);
        lib.channels.erase(channel);
        return TS_OK;
    });
    doomed.reset();
    return result;
}

}  // extern "C"

// The parameter blocks keep the byte positions the program writes by number.
static_assert(offsetof(TSRealDuplexParams, echo_tail_code) == 4);
static_assert(offsetof(TSRealDuplexParams, echo_cancel) == 16);
static_assert(offsetof(TSRealDuplexParams, option_a) == 19);
static_assert(offsetof(TSRealDuplexParams, option_b) == 20);
// TSArsParams is pinned by its total size only.
static_assert(sizeof(TSArsParams) == 20);
