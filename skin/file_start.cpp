/*
 * Reads at most a given number of bytes from the start of a regular file. The string grows chunk
 * by chunk, and after each read it is trimmed to the bytes that read actually delivered.
 */
#include "skin/file_start.h"

#include <algorithm>
#include <fstream>

namespace orvane::skin {

std::optional<std::string> ReadFileStart(const std::filesystem::path& file, std::size_t max_bytes) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    // Growing in 64 KiB steps keeps memory close to the file's real size. A 10-byte file read with
    // a 4 MiB limit reserves one 64 KiB chunk, not 4 MiB.
    constexpr std::size_t kChunk = 64 * 1024;
    std::string bytes;
    while (bytes.size() < max_bytes && in) {
        const std::size_t start = bytes.size();
        bytes.resize(start + std::min(kChunk, max_bytes - start));
        in.read(bytes.data() + start, static_cast<std::streamsize>(bytes.size() - start));
        // A short read at the end of the file sets the stream's fail state and ends the loop, so a
        // file shorter than max_bytes comes back whole. A max_bytes of zero gives an empty string.
        bytes.resize(start + static_cast<std::size_t>(in.gcount()));
    }
    return bytes;
}

}  // namespace orvane::skin
