// The WAV files the click-to-call object plays: any bytes are walked as RIFF chunks, and what
// passes is converted as the wave devices convert it.
#include <cstddef>
#include <cstdint>

#include "media/wave/pcm_convert.h"
#include "media/wave/riff_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace orvane::media::wave;
    RiffError error = RiffError::None;
    const auto wave = parseRiffWave({data, size}, &error);
    if (!wave) {
        return 0;
    }
    if (wave->data.size() > wave->declared_data_bytes || wave->format_bytes > 18) {
        __builtin_trap();
    }
    const auto samples = toMono16(wave->data, wave->format);
    if (isSupportedPcm(wave->format) &&
        samples.size() != wave->data.size() / wave->format.block_align) {
        __builtin_trap();
    }
    return 0;
}
