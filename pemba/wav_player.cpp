/*
 * Plays one WAV file through the wave system. Play stops whatever was playing, reads and parses
 * the file, keeps its format, opens the numbered output and writes the samples once or looped.
 * Stop resets and drops the output.
 */
#include "pemba/wav_player.h"

#include "media/wave/riff_reader.h"

namespace orvane::pemba {

using namespace media::wave;
using platform::com::E_INVALIDARG;
using platform::com::HRESULT;
using platform::com::S_OK;

HRESULT WavPlayer::Play(const std::filesystem::path& file, uint32_t device, bool loop) {
    // Stopping first means a Play that fails later leaves nothing playing, not the previous file.
    Stop();
    const auto bytes = readWaveFileBytes(file);
    if (!bytes) {
        return S_OK;
    }
    RiffError error = RiffError::None;
    const auto wave = parseRiffWave(*bytes, &error);
    if (error == RiffError::FormatTooLong) {
        return E_INVALIDARG;
    }
    if (!wave) {
        return S_OK;
    }
    // The format is kept before the empty-data check, so Format() reflects this file even when
    // nothing plays.
    format_ = wave->format;
    if (wave->data.empty()) {
        return S_OK;
    }
    std::unique_ptr<WaveOut> out;
    // The device number goes on unchanged: 0xFFFFFFFF is the wave mapper (-1).
    if (waves_.openOutput(int(device), format_, &out) != MMSYSERR_NOERROR) {
        return S_OK;
    }
    auto samples =
        std::make_shared<const std::vector<uint8_t>>(wave->data.begin(), wave->data.end());
    if (out->write(std::move(samples), loop, nullptr) != MMSYSERR_NOERROR) {
        return S_OK;
    }
    // The output is kept only after a successful write; on any earlier return the local unique_ptr
    // deletes it.
    out_ = std::move(out);
    playing_ = true;
    return S_OK;
}

void WavPlayer::Stop() {
    if (out_) {
        out_->reset();
        out_.reset();
    }
    playing_ = false;
}

}  // namespace orvane::pemba
