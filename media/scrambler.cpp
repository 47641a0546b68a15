/*
 * Converts RTP and RTCP packets to their scrambled wire form and back, and adapts both directions
 * to the media library's packet-transform callback. Each direction copies the packet and runs
 * transformFrom with forward or inverse over the words after the fixed header. Before scrambling,
 * RTCP has its last compound part padded to whole 16-byte blocks, and it loses that padding after
 * unscrambling. The callbacks act only on the channel their shared context names, and runTransform
 * turns each result into the library's return code and length.
 */
#include "media/scrambler.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "mediaengine/mediaengine.h"

namespace orvane::media {
namespace {

constexpr size_t kRtpHeader = 12;
constexpr size_t kRtcpHeader = 8;
constexpr size_t kBlock = 16;
constexpr uint8_t kPaddingBit = 0x20;

uint32_t readWord(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
void writeWord(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        p[i] = uint8_t(v >> (24 - 8 * i));
    }
}
// Word i is offset by i in every byte: 0 for word 0, 0x01010101 for word 1, 0x03030303 for word 3.
constexpr uint32_t rotation(size_t i) {
    return uint32_t(i) * 0x01010101u;
}

// Applies the word transform to every whole word from offset on.
template <typename WordTransform>
void transformFrom(std::vector<uint8_t>& packet, size_t offset, const ScrambleKey& key,
                   WordTransform transform) {
    for (size_t block = offset; block < packet.size(); block += kBlock) {
        for (size_t i = 0; i < 4; ++i) {
            const size_t at = block + 4 * i;
            // Stops at the first word that would pass the end, so a tail of one to three bytes is
            // kept as it is. With offset 12 and 30 bytes, words start at 12, 16, 20 and 24, and
            // bytes 28 and 29 stay. The second test catches the wrapped subtraction once at passes
            // the end.
            if (packet.size() - at < 4 || at >= packet.size()) {
                return;
            }
            writeWord(&packet[at], transform(readWord(&packet[at]), key[i], rotation(i)));
        }
    }
}

uint32_t forward(uint32_t w, uint32_t k, uint32_t r) {
    return (~w ^ k) - r;
}
// Undoes forward: c + r restores NOT w XOR k, and XOR with NOT k flips every bit of NOT w back to
// w.
uint32_t inverse(uint32_t c, uint32_t k, uint32_t r) {
    return ~k ^ (c + r);
}

// The offset of the last part of a compound RTCP packet; nothing when a part is malformed.
std::optional<size_t> lastRtcpPart(std::span<const uint8_t> packet, bool padding_allowed) {
    size_t at = 0;
    size_t last = 0;
    while (at < packet.size()) {
        // Each part needs its 4-byte header and version 2 in its top two bits.
        if (packet.size() - at < 4 || (packet[at] & 0xC0) != 0x80) {
            return std::nullopt;
        }
        if (!padding_allowed && (packet[at] & kPaddingBit) != 0) {
            return std::nullopt;
        }
        // The length field counts 32-bit words minus one, so a field of 6 means 28 bytes.
        const size_t length = (size_t(packet[at + 2]) << 8 | packet[at + 3]) * 4 + 4;
        if (length > packet.size() - at) {
            return std::nullopt;
        }
        last = at;
        at += length;
    }
    return last;
}

void setPartLength(std::vector<uint8_t>& packet, size_t part, size_t words_minus_one) {
    packet[part + 2] = uint8_t(words_minus_one >> 8);
    packet[part + 3] = uint8_t(words_minus_one);
}

size_t partWords(const std::vector<uint8_t>& packet, size_t part) {
    return size_t(packet[part + 2]) << 8 | packet[part + 3];
}

// The transform in the library's calling convention.
int runTransform(const std::optional<std::vector<uint8_t>>& result, uint8_t* out, int* out_len) {
    if (!result) {
        return 0;
    }
    // A result that does not fit in *out_len bytes returns 1 with length 0, as an empty result
    // does, so the packet is dropped. Nullopt returns 0 and leaves the packet as it was.
    if (result->size() > size_t(*out_len)) {
        *out_len = 0;  // cannot be represented: drop
        return 1;
    }
    std::copy(result->begin(), result->end(), out);
    *out_len = int(result->size());
    return 1;
}

bool isCurrentChannel(void* context, int channel) {
    return context != nullptr &&
           static_cast<std::atomic<int>*>(context)->load(std::memory_order_relaxed) == channel;
}

}  // namespace

ScrambleKey scrambleKeyOf(const char (&text)[17]) {
    ScrambleKey key{};
    for (size_t i = 0; i < 4; ++i) {
        const auto* p = reinterpret_cast<const uint8_t*>(text + 4 * i);
        key[i] = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }
    return key;
}

const ScrambleKey& rtpScrambleKey() {
    static const ScrambleKey key = scrambleKeyOf("Ldq7Wn2HzuKe9bTx");
    return key;
}

const ScrambleKey& rtcpScrambleKey() {
    static const ScrambleKey key = scrambleKeyOf("Pv4sYh8RmcJa3fGw");
    return key;
}

std::optional<std::vector<uint8_t>> scrambleRtp(std::span<const uint8_t> packet) {
    if (packet.size() <= kRtpHeader) {
        return std::nullopt;
    }
    std::vector<uint8_t> out(packet.begin(), packet.end());
    transformFrom(out, kRtpHeader, rtpScrambleKey(), forward);
    return out;
}

std::optional<std::vector<uint8_t>> unscrambleRtp(std::span<const uint8_t> packet) {
    if (packet.size() <= kRtpHeader) {
        return std::nullopt;
    }
    std::vector<uint8_t> out(packet.begin(), packet.end());
    transformFrom(out, kRtpHeader, rtpScrambleKey(), inverse);
    // The padding bit and count lie in scrambled words, so they can only be read now. A count of
    // 0, or one beyond the payload, drops the packet.
    if (out[0] & kPaddingBit) {
        const size_t pad = out.back();
        if (pad == 0 || pad > out.size() - kRtpHeader) {
            return std::vector<uint8_t>{};
        }
        out[0] &= uint8_t(~kPaddingBit);
        out.resize(out.size() - pad);
    }
    return out;
}

std::optional<std::vector<uint8_t>> scrambleRtcp(std::span<const uint8_t> packet) {
    if (packet.size() <= kRtpHeader) {
        return std::nullopt;
    }
    std::vector<uint8_t> out(packet.begin(), packet.end());
    // Pads to whole blocks after the 8-byte header. For 36 bytes, rest is 12 and pad is 4, so
    // three 0x11 bytes and a count byte of 4 are appended. The last part's length grows by one
    // word, giving 40 bytes.
    const size_t rest = (out.size() - kRtcpHeader) % kBlock;
    if (rest != 0) {
        const auto last = lastRtcpPart(out, false);
        const size_t pad = kBlock - rest;
        // A pad that is not whole words means the packet itself is not, and it is dropped like a
        // packet with a malformed part.
        if (!last || pad % 4 != 0) {
            return std::vector<uint8_t>{};
        }
        out[*last] |= kPaddingBit;
        out.insert(out.end(), pad - 1, 0x11);
        out.push_back(uint8_t(pad));
        setPartLength(out, *last, partWords(out, *last) + pad / 4);
    }
    transformFrom(out, kRtcpHeader, rtcpScrambleKey(), forward);
    return out;
}

std::optional<std::vector<uint8_t>> unscrambleRtcp(std::span<const uint8_t> packet) {
    if (packet.size() <= kRtpHeader || (packet.size() - kRtcpHeader) % kBlock != 0) {
        return std::nullopt;
    }
    std::vector<uint8_t> out(packet.begin(), packet.end());
    transformFrom(out, kRtcpHeader, rtcpScrambleKey(), inverse);
    const auto last = lastRtcpPart(out, true);
    if (!last) {
        return std::vector<uint8_t>{};
    }
    if (out[*last] & kPaddingBit) {
        const size_t pad = out.back();
        const size_t part_bytes = out.size() - *last;
        // The padding must be whole words and must leave the last part's header. That part's
        // length shrinks by pad / 4 before the bytes are cut.
        if (pad == 0 || pad % 4 != 0 || pad > part_bytes - 4) {
            return std::vector<uint8_t>{};
        }
        out[*last] &= uint8_t(~kPaddingBit);
        setPartLength(out, *last, partWords(out, *last) - pad / 4);
        out.resize(out.size() - pad);
    }
    return out;
}

int scrambleOutgoing(void* context, int channel, int kind, const uint8_t* in, int in_len,
                     uint8_t* out, int* out_len) {
    // Packets of other channels, and calls without input or output length, go through
    // untransformed.
    if (!isCurrentChannel(context, channel) || in == nullptr || in_len <= 0 || out_len == nullptr) {
        return 0;
    }
    const std::span<const uint8_t> packet(in, size_t(in_len));
    // Any kind other than TS_PACKET_RTP is handled as RTCP.
    return runTransform(kind == TS_PACKET_RTP ? scrambleRtp(packet) : scrambleRtcp(packet), out,
                        out_len);
}

int unscrambleIncoming(void* context, int channel, int kind, const uint8_t* in, int in_len,
                       uint8_t* out, int* out_len) {
    if (!isCurrentChannel(context, channel) || in == nullptr || in_len <= 0 || out_len == nullptr) {
        return 0;
    }
    const std::span<const uint8_t> packet(in, size_t(in_len));
    return runTransform(kind == TS_PACKET_RTP ? unscrambleRtp(packet) : unscrambleRtcp(packet), out,
                        out_len);
}

}  // namespace orvane::media
