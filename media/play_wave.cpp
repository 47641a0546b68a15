/*
 * Plays key tones and the ring through the wave system, each on its own output stream. PlayTone
 * opens an 8000 Hz stream per tone and tags its completion with a generation number. WindowProc
 * receives the posted MM_WOM_DONE, drops completions of older streams, closes the tone and starts
 * the newest requested tone if one is pending. PlayRing stops any earlier ring and opens a looping
 * 11025 Hz stream, which StopRing or the destructor ends.
 */
#include "media/play_wave.h"

#include "media/builtin_sounds.h"
#include "media/wave/riff_reader.h"

namespace orvane::media {
namespace {

// The sample data (the "data" chunk) of a built-in sound.
std::shared_ptr<const std::vector<uint8_t>> resourceSamples(int resource_id) {
    const auto file = FindWaveResource(resource_id);
    if (file.empty()) {
        return nullptr;
    }
    // Parsing strips the RIFF header so only sample bytes are queued; a resource that fails to
    // parse counts as missing.
    const auto wave = wave::parseRiffWave(file, nullptr);
    if (!wave) {
        return nullptr;
    }
    return std::make_shared<const std::vector<uint8_t>>(wave->data.begin(), wave->data.end());
}

int findOutput(wave::WaveSystem& waves, const std::string& name) {
    const int count = waves.outputCount();
    if (count <= 0) {
        return -1;
    }
    for (int i = 0; i < count; ++i) {
        const auto caps = waves.outputCaps(i);
        if (caps && caps->product_name == name) {
            return i;
        }
    }
    return 0;
}

}  // namespace

CPlayWave::CPlayWave(const std::string& device_name, wave::WaveSystem& waves,
                     platform::MessageTarget* window, platform::MessageBoxService& boxes,
                     TextLookup texts)
    : waves_(waves), window_(window), boxes_(boxes), texts_(std::move(texts)) {
    device_index_ = findOutput(waves_, device_name);
}

CPlayWave::~CPlayWave() {
    StopRing();
    tone_.out.reset();
}

bool CPlayWave::PlayTone(int resource_id) {
    // Recorded before anything else so a request made while a tone sounds is kept for the
    // completion handler. After keys 1, 2 and 3 in quick succession, only tone 3 follows the cut
    // tone 1.
    replay_pending_ = true;
    requested_tone_ = resource_id;
    if (tone_.playing) {
        // Cuts the sounding tone short; its completion arrives and starts the requested one.
        tone_.out->reset();
    }
    // With no device the request is not played but still reports success.
    if (tone_.playing || device_index_ == -1) {
        return true;
    }
    // Cleared before the attempt, so a failure below leaves no replay pending.
    replay_pending_ = false;
    auto samples = resourceSamples(resource_id);
    if (!samples) {
        return false;
    }
    std::unique_ptr<wave::WaveOut> out;
    if (waves_.openOutput(device_index_, wave::WaveFormat::pcm(8000, 16, 1), &out) !=
        wave::MMSYSERR_NOERROR) {
        return false;
    }
    // Each stream gets a fresh number, captured by its callback. WindowProc compares it with
    // tone_generation_, so a late completion from a replaced stream is dropped.
    const platform::WPARAM generation = ++tone_generation_;
    platform::MessageTarget* window = window_;
    // The callback captures only the window and the number and posts a message, so the handling
    // runs later on the owner's thread.
    const auto result = out->write(std::move(samples), false, [window, generation] {
        platform::post(window, wave::MM_WOM_DONE, generation, 0);
    });
    if (result != wave::MMSYSERR_NOERROR) {
        return false;
    }
    tone_.out = std::move(out);
    tone_.playing = true;
    return true;
}

void CPlayWave::closeTone() {
    tone_.out.reset();
    tone_.playing = false;
}

bool CPlayWave::WindowProc(uint32_t msg, platform::WPARAM wParam, platform::LPARAM) {
    if (msg != wave::MM_WOM_DONE) {
        return false;
    }
    if (!tone_.playing || wParam != tone_generation_) {
        return true;  // a stream that is already closed
    }
    // The stream is released before the replay so that PlayTone sees tone_.playing false and opens
    // a new stream instead of cutting again.
    closeTone();
    if (replay_pending_) {
        PlayTone(requested_tone_);
    }
    return true;
}

bool CPlayWave::PlayRing(int resource_id) {
    StopRing();
    if (device_index_ == -1) {
        return true;
    }
    auto samples = resourceSamples(resource_id);
    if (!samples) {
        return false;
    }
    // Failing to read the device capabilities is the one case shown to the user; the texts come
    // from the lookup when one was given, else they are empty.
    const auto caps = waves_.outputCaps(device_index_);
    if (!caps) {
        boxes_.show({texts_ ? texts_("APP_NAME") : "",
                     texts_ ? texts_("IDS_NOTIFICAITON_GIPS_WAVE_OUT") : "",
                     platform::MessageBoxIcon::Error});
        return false;
    }
    // A device without volume support gets no ring, reported as false.
    if (!caps->supports_volume) {
        ring_.playing = false;
        return false;
    }
    std::unique_ptr<wave::WaveOut> out;
    if (waves_.openOutput(device_index_, wave::WaveFormat::pcm(11025, 16, 1), &out) !=
        wave::MMSYSERR_NOERROR) {
        return false;
    }
    // true makes the samples loop; no completion callback is given because the ring ends only
    // through StopRing.
    if (out->write(std::move(samples), true, nullptr) != wave::MMSYSERR_NOERROR) {
        return false;
    }
    ring_.out = std::move(out);
    ring_.playing = true;
    return true;
}

void CPlayWave::StopRing() {
    if (!ring_.playing) {
        return;
    }
    // Halts the looping output before the stream object is destroyed.
    ring_.out->reset();
    ring_.out.reset();
    ring_.playing = false;
}

}  // namespace orvane::media
