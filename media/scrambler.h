#pragma once
// Scrambling of RTP and RTCP packets on the wire. Each 16-byte block after the fixed header is
// taken as four big-endian words; word i becomes ((NOT w) XOR k[i]) - i x 0x01010101. RTCP is
// padded to whole blocks first. A trailing part of fewer than four bytes is left as it is.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace orvane::media {

using ScrambleKey = std::array<uint32_t, 4>;

// A 16-character key read as four little-endian words.
ScrambleKey scrambleKeyOf(const char (&text)[17]);
const ScrambleKey& rtpScrambleKey();
const ScrambleKey& rtcpScrambleKey();

// Each returns the packet to send or to hand on, or nothing when the packet is left as it is
// (12 bytes or less; incoming RTCP that is not block-sized). An incoming packet that is
// malformed after unscrambling gives an empty vector: drop it.
std::optional<std::vector<uint8_t>> scrambleRtp(std::span<const uint8_t> packet);
std::optional<std::vector<uint8_t>> unscrambleRtp(std::span<const uint8_t> packet);
std::optional<std::vector<uint8_t>> scrambleRtcp(std::span<const uint8_t> packet);
std::optional<std::vector<uint8_t>> unscrambleRtcp(std::span<const uint8_t> packet);

// The transform callback of the media library (TSPacketTransform) for both directions;
// context points to the library channel number that is current (an int).
int scrambleOutgoing(void* context, int channel, int kind, const uint8_t* in, int in_len,
                     uint8_t* out, int* out_len);
int unscrambleIncoming(void* context, int channel, int kind, const uint8_t* in, int in_len,
                       uint8_t* out, int* out_len);

}  // namespace orvane::media
