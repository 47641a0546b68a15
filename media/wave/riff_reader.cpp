/*
 * Finds the RIFF chunk of form "WAVE" in a byte buffer, then the "fmt " chunk inside it, then a
 * "data" chunk after that. It decodes the little-endian fields into a RiffWave whose data span
 * points back into the buffer. findChunk walks chunk headers with word padding. findRiffWave uses
 * findChunk at top level to skip RIFF chunks of other forms. parseRiffWave reports its first
 * failure through the optional RiffError. readWaveFileBytes loads a file of bounded size for
 * parsing.
 */
#include "media/wave/riff_reader.h"

#include <cstring>
#include <fstream>

namespace orvane::media::wave {
namespace {

constexpr size_t kChunkHeader = 8;
// 18 bytes are the 16 PCM field bytes plus the 2-byte extra-size field.
constexpr uint32_t kExtendedFormatBytes = 18;
constexpr uint32_t kPcmFormatBytes = 16;

uint32_t le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t le16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}

struct Chunk {
    std::span<const uint8_t> body;  // cut to the bytes present
    uint32_t declared_size = 0;
};

// Finds the first chunk with the id among the chunks laid out in `area`.
std::optional<Chunk> findChunk(std::span<const uint8_t> area, const char (&id)[5]) {
    size_t at = 0;
    // `at` never passes area.size(), because the walk only advances when start + padded fits, so
    // this subtraction cannot wrap.
    while (area.size() - at >= kChunkHeader) {
        const uint8_t* header = area.data() + at;
        const uint32_t size = le32(header + 4);
        const size_t start = at + kChunkHeader;
        // The body is cut to the bytes present, but the declared size is kept so callers can still
        // see it.
        const size_t present = std::min<size_t>(size, area.size() - start);
        if (std::memcmp(header, id, 4) == 0) {
            return Chunk{area.subspan(start, present), size};
        }
        // Chunks are word aligned: an odd size is followed by a pad byte.
        const size_t padded = size_t(size) + (size & 1);
        // A chunk that runs past the end ends the walk. For example, with 20 bytes and a first
        // chunk of size 15, start is 8 and padded is 16, which exceeds the 12 bytes left.
        if (padded > area.size() - start) {
            break;
        }
        at = start + padded;
    }
    return std::nullopt;
}

std::optional<Chunk> findRiffWave(std::span<const uint8_t> bytes) {
    size_t at = 0;
    // A RIFF header needs 8 bytes plus the 4-byte form type.
    while (bytes.size() - at >= kChunkHeader + 4) {
        // Any non-RIFF chunks before the next RIFF chunk are skipped by findChunk.
        const auto riff = findChunk(bytes.subspan(at), "RIFF");
        if (!riff) {
            return std::nullopt;
        }
        if (riff->body.size() >= 4 && std::memcmp(riff->body.data(), "WAVE", 4) == 0) {
            return Chunk{riff->body.subspan(4), riff->declared_size};
        }
        // Another form: look at the top-level chunks after it.
        const size_t start = size_t(riff->body.data() - bytes.data());
        const size_t padded = size_t(riff->declared_size) + (riff->declared_size & 1);
        if (padded > bytes.size() - start) {
            return std::nullopt;
        }
        at = start + padded;
    }
    return std::nullopt;
}

std::optional<RiffWave> fail(RiffError* error, RiffError reason) {
    if (error != nullptr) {
        *error = reason;
    }
    return std::nullopt;
}

}  // namespace

const char* riffErrorText(RiffError error) {
    switch (error) {
        case RiffError::None:
            return "no error";
        case RiffError::NotRiffWave:
            return "not a RIFF WAVE file";
        case RiffError::NoFormat:
            return "no format chunk";
        case RiffError::FormatTooLong:
            return "format chunk longer than 18 bytes";
        case RiffError::FormatTooShort:
            return "format chunk shorter than 16 bytes";
        case RiffError::NoData:
            return "no data chunk";
        case RiffError::Unreadable:
            return "file cannot be read";
    }
    return "unknown error";
}

std::optional<RiffWave> parseRiffWave(std::span<const uint8_t> bytes, RiffError* error) {
    if (error != nullptr) {
        *error = RiffError::None;
    }
    const auto wave = findRiffWave(bytes);
    if (!wave) {
        return fail(error, RiffError::NotRiffWave);
    }
    const auto fmt = findChunk(wave->body, "fmt ");
    if (!fmt) {
        return fail(error, RiffError::NoFormat);
    }
    // This tests the declared size, so a truncated chunk that declares more than 18 bytes is still
    // rejected.
    if (fmt->declared_size > kExtendedFormatBytes) {
        return fail(error, RiffError::FormatTooLong);
    }
    // This tests the bytes present, because the fields below are read from the body.
    if (fmt->body.size() < kPcmFormatBytes) {
        return fail(error, RiffError::FormatTooShort);
    }
    RiffWave result;
    const uint8_t* f = fmt->body.data();
    result.format.format_tag = le16(f);
    result.format.channels = le16(f + 2);
    result.format.samples_per_sec = le32(f + 4);
    result.format.avg_bytes_per_sec = le32(f + 8);
    result.format.block_align = le16(f + 12);
    result.format.bits_per_sample = le16(f + 14);
    // extra_size is read only when all 18 bytes are there; otherwise it stays 0.
    result.format.extra_size = fmt->body.size() >= kExtendedFormatBytes ? le16(f + 16) : 0;
    result.format_bytes = fmt->declared_size;
    // The data chunk follows the format chunk.
    const size_t fmt_end =
        size_t(fmt->body.data() - wave->body.data()) + fmt->body.size() + (fmt->declared_size & 1);
    if (fmt_end > wave->body.size()) {
        return fail(error, RiffError::NoData);
    }
    const auto data = findChunk(wave->body.subspan(fmt_end), "data");
    if (!data) {
        return fail(error, RiffError::NoData);
    }
    result.declared_data_bytes = data->declared_size;
    result.data = data->body;
    return result;
}

std::optional<std::vector<uint8_t>> readWaveFileBytes(const std::filesystem::path& file) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    // A file whose size cannot be read, or that exceeds the limit, is refused before it is opened.
    if (ec || size > kMaxWaveFileBytes) {
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::vector<uint8_t> bytes(size);
    in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(size));
    // Shrinks the buffer to the bytes actually read, in case the file is shorter than its reported
    // size.
    bytes.resize(size_t(in.gcount()));
    return bytes;
}

}  // namespace orvane::media::wave
