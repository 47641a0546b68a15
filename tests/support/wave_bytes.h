/*
 * Assembles a RIFF WAVE byte image for tests. Each chunk call appends its id, a little-endian
 * length and the body to one buffer in call order, so tests can build files with chunks missing,
 * repeated or out of order; format and data are shorthands over chunk. bytes adds the RIFF header
 * to that buffer, and write saves the same image.
 */
#pragma once
// Builds RIFF WAVE files chunk by chunk for tests.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "media/wave/wave_format.h"

namespace orvane::test {

class WaveBytes {
  public:
    void form(std::string_view id) { form_ = id; }
    void chunk(std::string_view id, std::string_view body) {
        body_ += id;
        put32(body_, uint32_t(body.size()));
        body_ += body;
        // The pad byte keeps chunks on even offsets but is not counted: a 3-byte body stores
        // length 3 and adds 4 bytes.
        if (body.size() % 2 != 0) {
            body_ += '\0';
        }
    }
    // A format chunk of `size` bytes (16 plain, 18 extended; more or less for tests).
    void format(const media::wave::WaveFormat& f, size_t size) {
        std::string b;
        put16(b, f.format_tag);
        put16(b, f.channels);
        put32(b, f.samples_per_sec);
        put32(b, f.avg_bytes_per_sec);
        put16(b, f.block_align);
        put16(b, f.bits_per_sample);
        // Zero-fills or truncates the fields: 18 adds two zero bytes after the 16 field bytes, and
        // a size below 16 cuts fields off.
        b.resize(size, '\0');
        chunk("fmt ", b);
    }
    void data(std::string_view samples) { chunk("data", samples); }

    std::vector<uint8_t> bytes() const {
        std::string file = "RIFF";
        // The 4 counts a four-byte form id in front of the chunks.
        put32(file, uint32_t(body_.size() + 4));
        file += form_;
        file += body_;
        return {file.begin(), file.end()};
    }
    void write(const std::filesystem::path& path) const {
        const auto b = bytes();
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    }

  private:
    static void put16(std::string& out, uint32_t v) {
        out += char(v & 0xFF);
        out += char((v >> 8) & 0xFF);
    }
    static void put32(std::string& out, uint32_t v) {
        put16(out, v & 0xFFFF);
        put16(out, v >> 16);
    }

    std::string form_ = "WAVE";
    std::string body_;
};

}  // namespace orvane::test
