#pragma once
// RIFF/WAVE files of 16-bit or 8-bit PCM: reading whole files and writing as audio arrives.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace orvane::mediaengine {

struct WavAudio {
    int sample_rate_hz = 0;
    int channels = 0;
    std::vector<int16_t> samples;  // interleaved
};

// Reads a PCM WAVE file (8-bit unsigned or 16-bit signed, any channel count). Returns nothing
// and sets error when the file cannot be read or is not such a file.
std::optional<WavAudio> readWavFile(const std::filesystem::path& file, std::string* error);
// The same from bytes already in memory.
std::optional<WavAudio> parseWav(std::span<const uint8_t> bytes, std::string* error);

// Writes 16-bit PCM; the header always describes the samples written so far, so a file cut off
// by a crash still plays.
class WavWriter final {
  public:
    static std::unique_ptr<WavWriter> create(const std::filesystem::path& file, int sample_rate_hz,
                                             int channels, std::string* error);
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    bool write(std::span<const int16_t> samples);
    uint32_t dataBytes() const { return data_bytes_; }

  private:
    WavWriter(std::FILE* file, int sample_rate_hz, int channels);
    bool writeHeader();

    std::FILE* file_;
    const int sample_rate_hz_;
    const int channels_;
    uint32_t data_bytes_ = 0;
};

// Mixes interleaved audio down to one channel.
std::vector<int16_t> toMono(const WavAudio& audio);

}  // namespace orvane::mediaengine
