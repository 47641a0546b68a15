#pragma once
// The click-to-call object's wave player: one WAV file played once or looped on a numbered
// output until stopped. Starting anew stops and frees what played before.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "media/wave/wave_device.h"
#include "platform/com/com_types.h"

namespace orvane::pemba {

class WavPlayer final {
  public:
    explicit WavPlayer(media::wave::WaveSystem& waves) : waves_(waves) {}
    ~WavPlayer() { Stop(); }
    WavPlayer(const WavPlayer&) = delete;
    WavPlayer& operator=(const WavPlayer&) = delete;

    // E_INVALIDARG for a "fmt " chunk over 18 bytes; S_OK otherwise, whether or not anything
    // could be played (a missing file, an empty data chunk, an unusable device).
    platform::com::HRESULT Play(const std::filesystem::path& file, uint32_t device, bool loop);
    // Stops at once and frees the output.
    void Stop();

    bool Playing() const { return playing_; }
    const media::wave::WaveFormat& Format() const { return format_; }

  private:
    media::wave::WaveSystem& waves_;
    media::wave::WaveFormat format_;  // replaced by each file's format chunk
    std::unique_ptr<media::wave::WaveOut> out_;
    bool playing_ = false;
};

}  // namespace orvane::pemba
