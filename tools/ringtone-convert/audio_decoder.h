#pragma once
// Decodes the first audio stream of a file and resamples it to interleaved 16-bit PCM.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>

namespace orvane::tools {

struct PcmFormat {
    int sampleRateHz = 16000;
    int channels = 1;
};

// Calls sink with each block of converted samples; false and a reason when the file cannot be
// decoded or the sink refuses a block.
bool DecodeToPcm(const std::filesystem::path& input, const PcmFormat& format,
                 const std::function<bool(std::span<const int16_t>)>& sink, std::string& error);

}  // namespace orvane::tools
