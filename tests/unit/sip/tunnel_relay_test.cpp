#include "sip/tunnel_relay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvane::sip {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes ToBytes(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

Bytes Concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Adds shift to each byte from index from onward; the uint8_t cast wraps modulo 256, so 0xff
// shifted by 7 becomes 0x06.
Bytes Shifted(Bytes bytes, int shift, std::size_t from) {
    for (std::size_t i = from; i < bytes.size(); ++i) {
        bytes[i] = static_cast<uint8_t>(bytes[i] + shift);
    }
    return bytes;
}

TunnelProfile Profile(uint8_t prefixByte, int prefixCount, int shift) {
    TunnelProfile profile;
    profile.prefixByte = prefixByte;
    profile.prefixCount = prefixCount;
    profile.shift = shift;
    profile.serverAddress = *ParseIPv4("192.0.2.7");
    profile.serverPort = 4000;
    return profile;
}

// A zero return from WrapForTunnel leaves an empty vector, which is how the tests see a refused
// wrap.
Bytes Wrap(bool binary, const TunnelProfile& profile, const Bytes& payload,
           std::size_t capacity = kTunnelForwardingBufferSize) {
    Bytes out(capacity);
    const RelayEndpoint destination{*ParseIPv4("10.1.2.3"), 5062};
    const std::size_t size = WrapForTunnel(binary, profile, 5060, destination, payload, out);
    out.resize(size);
    return out;
}

struct WrapCase {
    const char* name;
    bool binary;
    uint8_t prefixByte;
    int prefixCount;
    int shift;
    Bytes header;   // unshifted
    int byteShift;  // what is added to every byte but the first
};

TEST(WrapForTunnelTest, BuildsTheHeaderOfEachModeAndShiftsAllButTheFirstByte) {
    // Each endpoint takes 20 bytes: the address padded to 15 columns, then a 5-column port field,
    // 40 bytes in all.
    const Bytes text = ToBytes("127.0.0.1      5060 10.1.2.3       5062 ");
    const Bytes binary = {0x7f, 0, 0, 1, 0x13, 0xc4, 10, 1, 2, 3, 0x13, 0xc6};
    const Bytes prefixed = Concat({0xab, 0xab, 0xab}, binary);
    // Shifts of 256 and 300 reduce modulo 256 to 0 and 44, and a negative shift is applied as no
    // shift at all; the text mode ignores the prefix, while the binary mode puts prefixCount
    // copies of prefixByte before the header.
    const WrapCase cases[] = {
        {"text", false, 0xab, 3, 0, text, 0},
        {"text shifted", false, 0xab, 3, 7, text, 7},
        {"text shift 256 is none", false, 0, 0, 256, text, 0},
        {"text negative shift is none", false, 0, 0, -3, text, 0},
        {"binary", true, 0, 0, 0, binary, 0},
        {"binary prefixed", true, 0xab, 3, 0, prefixed, 0},
        {"binary prefixed shifted", true, 0xab, 3, 300, prefixed, 44},
    };
    const Bytes payload = ToBytes("INVITE sip:1@x SIP/2.0\r\n\r\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Guards the table itself: a binary header is 12 bytes plus its prefix, and a text header
        // is always 40.
        ASSERT_EQ(c.header.size(), c.binary ? 12u + c.prefixCount : 40u);
        // The first byte of the wrapped datagram stays unshifted, so Shifted starts at index 1.
        const Bytes expected = Shifted(Concat(c.header, payload), c.byteShift, 1);
        EXPECT_EQ(Wrap(c.binary, Profile(c.prefixByte, c.prefixCount, c.shift), payload), expected);
    }
}

TEST(WrapForTunnelTest, RefusesResultsBeyondTheForwardingBufferAndUnsetDestinations) {
    const TunnelProfile profile = Profile(0, 0, 0);
    // 40 header bytes plus 3960 payload bytes fill the 4000-byte forwarding buffer exactly; one
    // byte more is refused rather than cut.
    EXPECT_EQ(Wrap(false, profile, Bytes(3960, 'x')).size(), 4000u);
    EXPECT_TRUE(Wrap(false, profile, Bytes(3961, 'x')).empty());
    // A 255-byte prefix makes a 267-byte binary header, so this payload overshoots the buffer by
    // one byte.
    EXPECT_TRUE(Wrap(true, Profile(0, 255, 0), Bytes(4000 - 267 + 1, 'x')).empty());

    Bytes out(100);
    const Bytes payload = ToBytes("hello");
    // A default RelayEndpoint counts as unset and a prefix count of 256 is refused; both give size
    // 0.
    EXPECT_EQ(WrapForTunnel(false, profile, 5060, RelayEndpoint{}, payload, out), 0u);
    EXPECT_EQ(WrapForTunnel(true, Profile(0, 256, 0), 5060, {1, 1}, payload, out), 0u);
}

struct UnwrapCase {
    const char* name;
    bool binary;
    int prefixCount;
    int shift;
    Bytes datagram;  // as it arrives
    std::optional<uint16_t> port;
    std::string payload;
};

TEST(UnwrapFromTunnelTest, ReadsTheLocalPortAndPayloadOrDropsTheDatagram) {
    const std::string body = "SIP/2.0 200 OK";  // 14 bytes: with a 20-byte header, 34 in all
    const Bytes textHeader = ToBytes("127.0.0.1      5060 ");
    const Bytes binaryHeader = {0x55, 0x55, 127, 0, 0, 1, 0x13, 0xc4};
    // A text header holds one address and port in 20 bytes, and a binary one holds prefixCount
    // bytes, then 4 address bytes and 2 port bytes. Text datagrams of 25 bytes are dropped and 26
    // are kept, a binary header reaching the datagram's end is dropped, and ports of 0, above
    // 65535 or with a non-digit are dropped. The shift is removed from every byte, the first one
    // too.
    const UnwrapCase cases[] = {
        {"text", false, 0, 0, Concat(textHeader, ToBytes(body)), 5060, body},
        {"text shifted, first byte too", false, 0, 9,
         Shifted(Concat(textHeader, ToBytes(body)), 9, 0), 5060, body},
        {"text port right-aligned", false, 0, 0,
         ToBytes("127.0.0.1" + std::string(6, ' ') + "   80" + body), 80, body},
        {"text 25 bytes dropped", false, 0, 0, ToBytes("127.0.0.1      5060 abcde"), {}, ""},
        {"text 26 bytes kept", false, 0, 0, ToBytes("127.0.0.1      5060 abcdef"), 5060, "abcdef"},
        {"text port not a number", false, 0, 0, ToBytes("127.0.0.1      50x0 " + body), {}, ""},
        {"text port zero", false, 0, 0, ToBytes("127.0.0.1      00000" + body), {}, ""},
        {"text port too large", false, 0, 0, ToBytes("127.0.0.1      99999" + body), {}, ""},
        {"binary prefixed", true, 2, 0, Concat(binaryHeader, ToBytes(body + "1234")), 5060,
         body + "1234"},
        {"binary shifted", true, 2, 250,
         Shifted(Concat(binaryHeader, ToBytes(body + "1234")), 250, 0), 5060, body + "1234"},
        {"binary header beyond the datagram", true, 30, 0, Bytes(26, 1), {}, ""},
        {"binary header fills the datagram", true, 20, 0, Bytes(26, 1), {}, ""},
        {"binary port zero", true, 0, 0, Concat({127, 0, 0, 1, 0, 0}, Bytes(20, 'x')), {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes datagram = c.datagram;
        const auto result = UnwrapFromTunnel(c.binary, Profile(0x55, c.prefixCount, c.shift),
                                             std::span<uint8_t>(datagram));
        // The port and the result are present together; a dropped datagram yields no value at all.
        ASSERT_EQ(result.has_value(), c.port.has_value());
        if (!result) {
            continue;
        }
        EXPECT_EQ(result->localPort, *c.port);
        EXPECT_EQ(std::string(result->payload.begin(), result->payload.end()), c.payload);
    }
}

// The datagram is passed as a writable span; with shift 0 it must come back byte for byte as it
// was.
TEST(UnwrapFromTunnelTest, ShiftZeroChangesNoByte) {
    Bytes datagram = ToBytes("127.0.0.1      5060 payload-bytes");
    const Bytes original = datagram;
    ASSERT_TRUE(UnwrapFromTunnel(false, Profile(0, 0, 0), std::span<uint8_t>(datagram)));
    EXPECT_EQ(datagram, original);
}

}  // namespace
}  // namespace orvane::sip
