#pragma once
// Framing of the tunnel relay: the header that wraps a datagram of the local SIP or media stack
// on its way to the tunnel server, the byte shift that scrambles it, and the unwrapping of what
// the tunnel server sends back.
//
// Text header (40 bytes, space-padded, no terminator):
//   "127.0.0.1" in 15, sender port in 5, destination host in 15, destination port in 5.
// Binary header: the prefix byte prefixCount times, 127.0.0.1 as four octets, the sender port
// (two bytes, most significant first), the destination address as four octets, the destination
// port (two bytes, most significant first).
// Outgoing: the shift is added to every byte but the first. Incoming: it is subtracted from every
// byte; the local port follows the 15-character (text) or prefix plus four-octet (binary) address.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace orvane::sip {

inline constexpr int kMaxTunnelPrefixCount = 255;
inline constexpr std::size_t kTextTunnelHeaderSize = 40;
// Datagrams from the tunnel server shorter than this are dropped.
inline constexpr std::size_t kSmallestTunnelDatagram = 26;
// Capacity of the buffer a wrapped datagram is built in; larger results are dropped.
inline constexpr std::size_t kTunnelForwardingBufferSize = 4000;

struct TunnelProfile {
    uint8_t prefixByte = 0;
    int prefixCount = 0;         // 0 to kMaxTunnelPrefixCount
    int shift = 0;               // used modulo 256; 0 or less leaves the bytes as they are
    uint32_t serverAddress = 0;  // IPv4, network byte order; 0 while unset
    uint16_t serverPort = 0;
};

// An IPv4 address (network byte order) and port; address 0 means unset.
struct RelayEndpoint {
    uint32_t address = 0;
    uint16_t port = 0;
};

struct TunnelPayload {
    uint16_t localPort = 0;
    std::span<const uint8_t> payload;
};

// The strict dotted-quad address of the text, or nothing.
std::optional<uint32_t> ParseIPv4(const std::string& text);
std::string FormatIPv4(uint32_t address);

// Builds header + datagram into out and shifts it. Returns the wrapped size, or 0 when the result
// does not fit into out or the destination is unset.
std::size_t WrapForTunnel(bool binaryHeader, const TunnelProfile& profile, uint16_t senderPort,
                          const RelayEndpoint& destination, std::span<const uint8_t> datagram,
                          std::span<uint8_t> out);

// Unshifts the datagram in place and finds the local port and the payload. Nothing for datagrams
// that are too short, name no usable port or carry no payload.
std::optional<TunnelPayload> UnwrapFromTunnel(bool binaryHeader, const TunnelProfile& profile,
                                              std::span<uint8_t> datagram);

}  // namespace orvane::sip
