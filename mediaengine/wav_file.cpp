/*
 * Reads and writes RIFF/WAVE PCM audio, packing bytes little-endian by hand so host byte order
 * does not matter. parseWav walks the chunk list, takes the layout from the fmt chunk and converts
 * the first data chunk after it into interleaved 16-bit samples. WavWriter comes only from create,
 * which writes a 44-byte header at once. Each write appends samples and then rewrites that header
 * with the new size.
 */
#include "mediaengine/wav_file.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>

namespace orvane::mediaengine {
namespace {

// Keeps the RIFF size field, 36 plus the data bytes, inside 32 bits: at the cap it holds 36 +
// (2^32 - 1 - 64), which is 2^32 - 29.
constexpr uint32_t kMaxDataBytes = std::numeric_limits<uint32_t>::max() - 64;

uint32_t le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t le16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}

void put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        p[i] = uint8_t(v >> (8 * i));
    }
}
void put16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

std::optional<WavAudio> fail(std::string* error, const char* text) {
    if (error != nullptr) {
        *error = text;
    }
    return std::nullopt;
}

}  // namespace

std::optional<WavAudio> parseWav(std::span<const uint8_t> bytes, std::string* error) {
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        return fail(error, "not a RIFF/WAVE file");
    }
    WavAudio audio;
    int bits = 0;
    bool have_format = false;
    size_t pos = 12;
    while (bytes.size() - pos >= 8) {
        const uint8_t* chunk = bytes.data() + pos;
        const uint32_t size = le32(chunk + 4);
        const size_t available = bytes.size() - pos - 8;
        // A data chunk whose size overstates the file (a recording cut short) keeps what is there.
        const size_t body = std::min<size_t>(size, available);
        const uint8_t* data = chunk + 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (body < 16) {
                return fail(error, "format chunk too short");
            }
            const uint16_t format = le16(data);
            audio.channels = le16(data + 2);
            audio.sample_rate_hz = int(le32(data + 4));
            bits = le16(data + 14);
            // An extensible format is accepted only when its subformat field at offset 24 starts
            // with the value 1. A body under 26 bytes cannot hold that field.
            const bool extensible = format == 0xFFFE && body >= 26 && le16(data + 24) == 1;
            if (format != 1 && !extensible) {
                return fail(error, "not PCM audio");
            }
            if ((bits != 8 && bits != 16) || audio.channels < 1 || audio.channels > 8 ||
                audio.sample_rate_hz < 1000 || audio.sample_rate_hz > 192000) {
                return fail(error, "unsupported PCM layout");
            }
            have_format = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!have_format) {
                return fail(error, "data before format");
            }
            // A frame is one sample per channel. For example, 16-bit stereo gives 4 bytes, and a
            // 10-byte body keeps 8 bytes, which is four samples. The format checks above keep this
            // value non-zero.
            const size_t frame_bytes = size_t(bits / 8) * size_t(audio.channels);
            const size_t usable = body - body % frame_bytes;
            audio.samples.reserve(usable / (bits / 8));
            for (size_t i = 0; i < usable; i += bits / 8) {
                // 8-bit data is unsigned around 128, so it is centred and shifted up: 0 becomes
                // -32768, 128 becomes 0 and 255 becomes 32512.
                audio.samples.push_back(bits == 16 ? int16_t(le16(data + i))
                                                   : int16_t((int(data[i]) - 128) << 8));
            }
            return audio;
        }
        // Chunks are padded to even sizes.
        const size_t step = 8 + size_t(size) + (size & 1);
        // Odd sizes add a pad byte, so size 3 gives a step of 12. A chunk claiming to run past the
        // end stops the walk, which then ends in the failure below. A data chunk cut short
        // returned above and never reaches this point.
        if (step > bytes.size() - pos) {
            break;
        }
        pos += step;
    }
    return fail(error, have_format ? "no data chunk" : "no format chunk");
}

std::optional<WavAudio> readWavFile(const std::filesystem::path& file, std::string* error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return fail(error, "cannot open file");
    }
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    return parseWav(bytes, error);
}

std::vector<int16_t> toMono(const WavAudio& audio) {
    if (audio.channels <= 1) {
        return audio.samples;
    }
    std::vector<int16_t> mono;
    mono.reserve(audio.samples.size() / audio.channels);
    // Averages each complete frame, truncating toward zero, so left 3 and right -4 give -1/2 = 0.
    // A trailing partial frame is dropped.
    for (size_t i = 0; i + audio.channels <= audio.samples.size(); i += audio.channels) {
        int sum = 0;
        for (int c = 0; c < audio.channels; ++c) {
            sum += audio.samples[i + c];
        }
        mono.push_back(int16_t(sum / audio.channels));
    }
    return mono;
}

std::unique_ptr<WavWriter> WavWriter::create(const std::filesystem::path& file, int sample_rate_hz,
                                             int channels, std::string* error) {
    if (sample_rate_hz <= 0 || channels <= 0) {
        fail(error, "bad audio format");
        return nullptr;
    }
    std::FILE* handle = std::fopen(file.c_str(), "wb");
    if (handle == nullptr) {
        fail(error, "cannot create file");
        return nullptr;
    }
    // The constructor is private, so create is the only way to get a writer. If the first header
    // write fails, discarding the writer runs its destructor, which closes the handle.
    std::unique_ptr<WavWriter> writer(new WavWriter(handle, sample_rate_hz, channels));
    if (!writer->writeHeader()) {
        fail(error, "cannot write file");
        return nullptr;
    }
    return writer;
}

WavWriter::WavWriter(std::FILE* file, int sample_rate_hz, int channels)
    : file_(file), sample_rate_hz_(sample_rate_hz), channels_(channels) {}

WavWriter::~WavWriter() {
    writeHeader();
    std::fclose(file_);
}

bool WavWriter::writeHeader() {
    std::array<uint8_t, 44> header{};
    std::memcpy(header.data(), "RIFF", 4);
    put32(header.data() + 4, 36 + data_bytes_);
    std::memcpy(header.data() + 8, "WAVEfmt ", 8);
    put32(header.data() + 16, 16);
    put16(header.data() + 20, 1);
    put16(header.data() + 22, uint16_t(channels_));
    put32(header.data() + 24, uint32_t(sample_rate_hz_));
    // Byte rate and block align assume 16-bit samples: 48000 Hz stereo gives 192000 bytes a second
    // and 4-byte frames.
    put32(header.data() + 28, uint32_t(sample_rate_hz_ * channels_ * 2));
    put16(header.data() + 32, uint16_t(channels_ * 2));
    put16(header.data() + 34, 16);
    std::memcpy(header.data() + 36, "data", 4);
    put32(header.data() + 40, data_bytes_);
    // Remembers the write position so appending resumes at the end after the header is rewritten
    // at offset 0. On the first call the position is 0, so the stream is left at byte 44, where
    // samples start.
    const long end = std::ftell(file_);
    if (std::fseek(file_, 0, SEEK_SET) != 0 ||
        std::fwrite(header.data(), 1, header.size(), file_) != header.size()) {
        return false;
    }
    if (end > long(header.size())) {
        std::fseek(file_, end, SEEK_SET);
    }
    return std::fflush(file_) == 0;
}

bool WavWriter::write(std::span<const int16_t> samples) {
    const size_t bytes = samples.size() * 2;
    // The check is written as a subtraction so it cannot overflow itself. A batch that would pass
    // the cap is refused whole, and nothing of it is written.
    if (bytes > kMaxDataBytes - data_bytes_) {
        return false;
    }
    std::vector<uint8_t> out(bytes);
    for (size_t i = 0; i < samples.size(); ++i) {
        put16(out.data() + 2 * i, uint16_t(samples[i]));
    }
    if (std::fwrite(out.data(), 1, out.size(), file_) != out.size()) {
        return false;
    }
    data_bytes_ += uint32_t(bytes);
    return writeHeader();
}

}  // namespace orvane::mediaengine
