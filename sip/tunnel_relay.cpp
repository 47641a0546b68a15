/*
 * Implements the tunnel framing as free functions that keep no state. WrapForTunnel writes the
 * header through the Put helpers, copies the datagram behind it and then shifts the result inside
 * the output buffer. UnwrapFromTunnel shifts the received datagram back in place, then reads the
 * local port, either as two binary bytes or through ParseTextPort. The payload span it returns
 * points into the caller's datagram, so it stays valid only as long as that buffer does.
 */
#include "sip/tunnel_relay.h"

#include <arpa/inet.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string_view>

namespace orvane::sip {
namespace {

constexpr std::size_t kTextAddressField = 15;
constexpr std::size_t kTextPortField = 5;
constexpr uint32_t kLoopbackHostOrder = 0x7f000001;  // 127.0.0.1

// The shift as a byte, or 0 when the bytes stay as they are.
uint8_t EffectiveShift(int shift) {
    // For example, a shift of 300 gives 44, and a shift of 256 gives 0, which leaves the bytes
    // unchanged just as a negative shift does.
    return shift > 0 ? static_cast<uint8_t>(shift % 256) : 0;
}

// The whole field is filled with spaces first, then at most width bytes are copied, so longer text
// is cut and shorter text is padded on the right; no terminator is written.
void PutTextField(uint8_t* field, std::size_t width, std::string_view text) {
    std::memset(field, ' ', width);
    std::memcpy(field, text.data(), std::min(width, text.size()));
}

void PutTextPort(uint8_t* field, uint16_t port) {
    // Five characters suffice because a 16-bit port has at most five decimal digits (65535).
    char digits[kTextPortField];
    const auto end = std::to_chars(digits, digits + sizeof digits, port).ptr;
    PutTextField(field, kTextPortField, std::string_view(digits, end - digits));
}

void PutTextAddress(uint8_t* field, uint32_t networkOrder) {
    // The dotted form has at most 15 characters plus its terminator, so it fits the 15-byte field
    // without being cut.
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &networkOrder, text, sizeof text);
    PutTextField(field, kTextAddressField, text);
}

uint8_t* PutAddress(uint8_t* at, uint32_t networkOrder) {
    std::memcpy(at, &networkOrder, 4);
    return at + 4;
}

uint8_t* PutPort(uint8_t* at, uint16_t port) {
    // Most significant byte first: port 5060 (0x13C4) becomes 0x13, 0xC4.
    at[0] = static_cast<uint8_t>(port >> 8);
    at[1] = static_cast<uint8_t>(port & 0xff);
    return at + 2;
}

std::size_t HeaderSize(bool binaryHeader, const TunnelProfile& profile) {
    if (!binaryHeader) {
        return kTextTunnelHeaderSize;
    }
    // The prefix, then two four-byte addresses and two two-byte ports, so a prefix count of 3
    // gives 15 bytes.
    return static_cast<std::size_t>(profile.prefixCount) + 12;
}

// The port in a space-padded decimal field: digits, optionally surrounded by spaces.
std::optional<uint16_t> ParseTextPort(std::span<const uint8_t> field) {
    std::size_t at = 0;
    while (at < field.size() && field[at] == ' ') {
        ++at;
    }
    uint32_t port = 0;
    std::size_t digits = 0;
    // The field is five bytes wide, so the value cannot overflow 32 bits before the range check
    // below.
    for (; at < field.size() && field[at] >= '0' && field[at] <= '9'; ++at, ++digits) {
        port = port * 10 + (field[at] - '0');
    }
    while (at < field.size() && field[at] == ' ') {
        ++at;
    }
    // Inner spaces are refused: " 5060" yields 5060, but "50 60" stops at the space and the scan
    // ends short of the field's end; "00000" (port 0) and "99999" are refused as well.
    if (digits == 0 || at != field.size() || port == 0 || port > 65535) {
        return std::nullopt;
    }
    return static_cast<uint16_t>(port);
}

}  // namespace

std::optional<uint32_t> ParseIPv4(const std::string& text) {
    in_addr address{};
    // inet_pton accepts only the full four-part dotted decimal form and leaves the address in
    // network byte order, which is the order s_addr holds.
    if (inet_pton(AF_INET, text.c_str(), &address) != 1) {
        return std::nullopt;
    }
    return address.s_addr;
}

std::string FormatIPv4(uint32_t address) {
    char text[INET_ADDRSTRLEN] = {};
    in_addr in{};
    in.s_addr = address;
    inet_ntop(AF_INET, &in, text, sizeof text);
    return text;
}

std::size_t WrapForTunnel(bool binaryHeader, const TunnelProfile& profile, uint16_t senderPort,
                          const RelayEndpoint& destination, std::span<const uint8_t> datagram,
                          std::span<uint8_t> out) {
    // These checks run before anything is written, so out is left untouched when the call fails.
    if (destination.address == 0 || profile.prefixCount < 0 ||
        profile.prefixCount > kMaxTunnelPrefixCount) {
        return 0;
    }
    const std::size_t header = HeaderSize(binaryHeader, profile);
    const std::size_t total = header + datagram.size();
    // With a text header and a 100-byte datagram, total is 140, and all of it must fit in out.
    if (total > out.size()) {
        return 0;
    }
    uint8_t* at = out.data();
    if (binaryHeader) {
        at = std::fill_n(at, profile.prefixCount, profile.prefixByte);
        at = PutAddress(at, htonl(kLoopbackHostOrder));
        at = PutPort(at, senderPort);
        at = PutAddress(at, destination.address);
        at = PutPort(at, destination.port);
    } else {
        // The offsets follow the text layout: sender port at 15, destination host at 20,
        // destination port at 35, 40 bytes in all.
        PutTextField(at, kTextAddressField, "127.0.0.1");
        PutTextPort(at + 15, senderPort);
        PutTextAddress(at + 20, destination.address);
        PutTextPort(at + 35, destination.port);
        at += kTextTunnelHeaderSize;
    }
    if (!datagram.empty()) {
        std::memcpy(at, datagram.data(), datagram.size());
    }
    // The first byte is never shifted, whereas unwrapping shifts every byte back.
    if (const uint8_t shift = EffectiveShift(profile.shift); shift != 0) {
        for (std::size_t i = 1; i < total; ++i) {
            out[i] = static_cast<uint8_t>(out[i] + shift);
        }
    }
    return total;
}

std::optional<TunnelPayload> UnwrapFromTunnel(bool binaryHeader, const TunnelProfile& profile,
                                              std::span<uint8_t> datagram) {
    // The prefix count is checked here too, because the binary offsets below depend on it.
    if (datagram.size() < kSmallestTunnelDatagram || profile.prefixCount < 0 ||
        profile.prefixCount > kMaxTunnelPrefixCount) {
        return std::nullopt;
    }
    // The shift is undone in place before any field is read, so afterwards the caller's buffer
    // holds the plain bytes.
    if (const uint8_t shift = EffectiveShift(profile.shift); shift != 0) {
        for (uint8_t& byte : datagram) {
            byte = static_cast<uint8_t>(byte - shift);
        }
    }
    std::size_t portAt = kTextAddressField;
    std::size_t payloadAt = kTextAddressField + kTextPortField;
    if (binaryHeader) {
        // The port follows the prefix and a four-octet address: a prefix count of 2 puts the port
        // in bytes 6 and 7 and the payload from byte 8.
        portAt = static_cast<std::size_t>(profile.prefixCount) + 4;
        payloadAt = portAt + 2;
    }
    // Requiring payloadAt to lie below the size means a datagram with an empty payload is refused.
    if (payloadAt >= datagram.size()) {
        return std::nullopt;
    }
    TunnelPayload result;
    if (binaryHeader) {
        result.localPort = static_cast<uint16_t>((datagram[portAt] << 8) | datagram[portAt + 1]);
        if (result.localPort == 0) {
            return std::nullopt;
        }
    } else {
        const auto port = ParseTextPort(datagram.subspan(portAt, kTextPortField));
        if (!port) {
            return std::nullopt;
        }
        result.localPort = *port;
    }
    // The payload is a view into the datagram, not a copy.
    result.payload = datagram.subspan(payloadAt);
    return result;
}

}  // namespace orvane::sip
