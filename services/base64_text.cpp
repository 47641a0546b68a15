/*
 * Converts bytes to line-wrapped Base64 and back. Decoding uses a 256-entry table built at compile
 * time that maps each byte to its six-bit value, a padding mark, a skip mark for blanks, or an
 * invalid mark.
 */
#include "services/base64_text.h"

#include <array>
#include <cstdint>

namespace orvane::services {
namespace {

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::size_t kLineLength = 64;
// One past the largest six-bit value, so padding never collides with a digit.
constexpr int kPad = 64;
constexpr int kInvalid = -1;
constexpr int kSkip = -2;

constexpr std::array<int, 256> MakeDecodeTable() {
    std::array<int, 256> table{};
    for (auto& entry : table) {
        entry = kInvalid;
    }
    for (std::size_t i = 0; i < kAlphabet.size(); ++i) {
        table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int>(i);
    }
    table['='] = kPad;
    for (unsigned char blank : {' ', '\t', '\r', '\n'}) {
        table[blank] = kSkip;
    }
    return table;
}

constexpr std::array<int, 256> kDecode = MakeDecodeTable();

}  // namespace

std::string EncodeBase64Lines(std::string_view bytes) {
    std::string flat;
    flat.reserve((bytes.size() + 2) / 3 * 4);
    // Each step packs up to three bytes into 24 bits; e.g. "M" (0x4D) gives 0x4D0000, whose top
    // two six-bit fields 19 and 16 yield "TQ", then "==" for the missing bytes.
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t left = bytes.size() - i;
        std::uint32_t group = static_cast<unsigned char>(bytes[i]) << 16;
        if (left > 1) {
            group |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        }
        if (left > 2) {
            group |= static_cast<unsigned char>(bytes[i + 2]);
        }
        flat.push_back(kAlphabet[(group >> 18) & 0x3F]);
        flat.push_back(kAlphabet[(group >> 12) & 0x3F]);
        flat.push_back(left > 1 ? kAlphabet[(group >> 6) & 0x3F] : '=');
        flat.push_back(left > 2 ? kAlphabet[group & 0x3F] : '=');
    }
    std::string text;
    text.reserve(flat.size() + flat.size() / kLineLength + 1);
    // 100 bytes give 136 characters, written as lines of 64, 64 and 8, each followed by LF; empty
    // input gives empty text.
    for (std::size_t i = 0; i < flat.size(); i += kLineLength) {
        text.append(flat, i, kLineLength);
        text.push_back('\n');
    }
    return text;
}

std::optional<std::string> DecodeBase64Lines(std::string_view text) {
    std::string bytes;
    bytes.reserve(text.size() / 4 * 3);
    std::array<int, 4> quad{};
    std::size_t filled = 0;
    bool ended = false;  // a padded group was seen: nothing may follow it
    for (char c : text) {
        // Cast to unsigned char so bytes above 0x7F index the table's upper half.
        const int value = kDecode[static_cast<unsigned char>(c)];
        if (value == kSkip) {
            continue;
        }
        if (value == kInvalid || ended) {
            return std::nullopt;
        }
        quad[filled++] = value;
        if (filled < 4) {
            continue;
        }
        filled = 0;
        // Padding may fill the last one or two places only, and only at the end.
        if (quad[0] == kPad || quad[1] == kPad || (quad[2] == kPad && quad[3] != kPad)) {
            return std::nullopt;
        }
        // Padding counts as zero bits and its byte is not emitted: "TQ==" gives 0x4D0000 and one
        // byte, "M".
        const std::uint32_t group = (quad[0] << 18) | (quad[1] << 12) |
                                    ((quad[2] == kPad ? 0 : quad[2]) << 6) |
                                    (quad[3] == kPad ? 0 : quad[3]);
        bytes.push_back(static_cast<char>(group >> 16));
        if (quad[2] != kPad) {
            bytes.push_back(static_cast<char>((group >> 8) & 0xFF));
        }
        if (quad[3] != kPad) {
            bytes.push_back(static_cast<char>(group & 0xFF));
        }
        ended = quad[3] == kPad;
    }
    // Leftover digits mean the non-blank length is not a multiple of four; empty text decodes to
    // no bytes.
    if (filled != 0) {
        return std::nullopt;
    }
    return bytes;
}

}  // namespace orvane::services
