#pragma once
// Reading RIFF WAVE files the way the multimedia-file functions walk them: find the RIFF chunk
// of form "WAVE", inside it the "fmt " chunk (read whole into the wave format) and the "data"
// chunk. Chunks are padded to even sizes; sizes that run past the end are cut to what is there.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "media/wave/wave_format.h"

namespace orvane::media::wave {

enum class RiffError {
    None,
    NotRiffWave,    // no RIFF chunk of form "WAVE"
    NoFormat,       // no "fmt " chunk inside it
    FormatTooLong,  // a "fmt " chunk over the 18 bytes of the extended wave format
    FormatTooShort,
    NoData,      // no "data" chunk after the format
    Unreadable,  // the file cannot be read
};

const char* riffErrorText(RiffError error);

struct RiffWave {
    WaveFormat format;          // the "fmt " chunk; fields it lacks keep their defaults
    uint32_t format_bytes = 0;  // the size of the "fmt " chunk
    uint32_t declared_data_bytes = 0;
    std::span<const uint8_t> data;  // the samples present, at most the declared size
};

// The data span points into `bytes`.
std::optional<RiffWave> parseRiffWave(std::span<const uint8_t> bytes, RiffError* error);

// Files larger than this are not read.
inline constexpr uintmax_t kMaxWaveFileBytes = 256u * 1024 * 1024;
std::optional<std::vector<uint8_t>> readWaveFileBytes(const std::filesystem::path& file);

}  // namespace orvane::media::wave
