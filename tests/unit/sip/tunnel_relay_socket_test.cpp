// The tunnel relay on loopback: local stacks on 127.0.0.1, stand-in tunnel servers on 127.0.0.2
// and 127.0.0.3.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "sip/udp_socket_data.h"
#include "support/udp_test_socket.h"

namespace orvane::sip {
namespace {

using namespace std::chrono_literals;
using test::UdpTestSocket;

// Tests for the tunnel relay built by MakeTunnelRelay. Datagrams from local stacks are wrapped
// with an address header and sent to the active profile's tunnel server. Replies from that server
// are unwrapped and delivered to the local port they name. Framing computes the exact bytes
// expected in both directions for text or binary headers, an optional prefix and a byte shift. The
// fixture opens the relay and sets the destinations and profile servers before each test, and
// every receive waits up to kWait.
constexpr auto kWait = 2000ms;

// Adds shift to every byte from index from onward, wrapping modulo 256. For example, 0x7f shifted
// by 5 becomes 0x84.
std::string Shift(std::string bytes, int shift, std::size_t from) {
    for (std::size_t i = from; i < bytes.size(); ++i) {
        bytes[i] = static_cast<char>(static_cast<uint8_t>(bytes[i]) + shift);
    }
    return bytes;
}

std::string PortBytes(uint16_t port) {
    return {static_cast<char>(port >> 8), static_cast<char>(port & 0xff)};
}

struct Framing {
    const char* name;
    bool binary;
    char prefixByte;
    int prefixCount;
    int shift;

    // Only positive shifts apply, and 261 reduces to 5.
    int ByteShift() const { return shift > 0 ? shift % 256 : 0; }

    // What the tunnel server receives for a datagram of a local stack.
    std::string Outgoing(uint16_t senderPort, const char* host, const char* hostBytes,
                         uint16_t port, const std::string& payload) const {
        std::string header;
        if (binary) {
            header = std::string(prefixCount, prefixByte) + std::string("\x7f\0\0\x01", 4) +
                     PortBytes(senderPort) + std::string(hostBytes, 4) + PortBytes(port);
        } else {
            char text[41];
            // Text form: sender address, sender port, destination host and port, left-aligned in
            // fields of 15, 5, 15 and 5 characters, which makes 40 plus the terminator.
            std::snprintf(text, sizeof text, "%-15s%-5u%-15s%-5u", "127.0.0.1", senderPort, host,
                          port);
            header = text;
        }
        // On the way out the first byte stays unshifted.
        return Shift(header + payload, ByteShift(), 1);
    }

    // What the tunnel server sends for a local port.
    std::string Incoming(uint16_t localPort, const std::string& payload) const {
        std::string header;
        if (binary) {
            header = std::string(prefixCount, prefixByte) + std::string("\x7f\0\0\x01", 4) +
                     PortBytes(localPort);
        } else {
            char text[21];
            // Text header of 20 characters: the local address padded to 15 and the port padded to
            // 5.
            std::snprintf(text, sizeof text, "%-15s%-5u", "127.0.0.1", localPort);
            header = text;
        }
        // Incoming datagrams are shifted from the very first byte.
        return Shift(header + payload, ByteShift(), 0);
    }
};

class TunnelRelayTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(server1_.ok() && server2_.ok()) << "127.0.0.2 and 127.0.0.3 must be loopback";
        ASSERT_EQ(relay_->Open(), 0);
        ASSERT_TRUE(relay_->StartReceiving());
        // The third argument is the local SIP stack's port, which marks that stack's datagrams as
        // signalling.
        ASSERT_TRUE(relay_->SetSignallingDestination("10.1.2.3", 5062, sipStack_.port()));
        ASSERT_TRUE(relay_->SetMediaDestination("10.9.8.7", 40000));
        ASSERT_TRUE(relay_->SetProfileServer(1, "127.0.0.2", server1_.port()));
        ASSERT_TRUE(relay_->SetProfileServer(2, "127.0.0.3", server2_.port()));
    }

    void Configure(const Framing& framing, int profile = 1) {
        relay_->SetBinaryHeader(framing.binary);
        // The profile values are the prefix byte, the prefix count and the shift.
        ASSERT_TRUE(relay_->SetProfileValues(profile, static_cast<uint8_t>(framing.prefixByte),
                                             framing.prefixCount, framing.shift));
    }

    uint16_t RelayPort() const { return relay_->LocalPort(); }

    platform::RecordingMessageBox boxes_;
    // This is built from boxes_, which is declared earlier and so already exists.
    std::unique_ptr<CUDPSocketData> relay_ = MakeTunnelRelay(boxes_);
    UdpTestSocket server1_{"127.0.0.2"};
    UdpTestSocket server2_{"127.0.0.3"};
    UdpTestSocket sipStack_;
    UdpTestSocket mediaStack_;
};

const Framing kFramings[] = {
    {"text", false, 0, 0, 0},
    {"text shifted", false, 0, 0, 13},
    {"binary", true, 0, 0, 0},
    {"binary prefixed", true, '\x5a', 4, 0},
    {"binary prefixed shifted", true, '\x5a', 4, 261},
};

struct Route {
    const char* name;
    const UdpTestSocket* stack;
    const char* host;  // where the local stack's datagrams are addressed through the tunnel
    const char* hostBytes;
    uint16_t port;
    std::string outgoing;
    std::string incoming;
};

// Signalling comes from the local SIP port and goes to the signalling destination; everything
// else from loopback is media and goes to the media destination.
TEST_F(TunnelRelayTest, EachStackRoundTripsThroughTheTunnelServerInEveryFraming) {
    // Each route sends its payload through the relay and checks what server 1 receives. Then
    // server 1 answers, and the test checks that the stack gets the bare payload from the relay's
    // port.
    const Route routes[] = {
        {"signalling", &sipStack_, "10.1.2.3", "\x0a\x01\x02\x03", 5062,
         "INVITE sip:18005550100@10.1.2.3 SIP/2.0\r\n\r\n", "SIP/2.0 100 Trying\r\n\r\n"},
        {"media", &mediaStack_, "10.9.8.7", "\x0a\x09\x08\x07", 40000, std::string(172, '\x80'),
         std::string(172, '\x81')},
    };
    for (const auto& route : routes) {
        const UdpTestSocket& stack = *route.stack;
        for (const auto& framing : kFramings) {
            SCOPED_TRACE(std::string(route.name) + ", " + framing.name);
            // Framings change between rounds on the same relay, so each round also shows that the
            // new settings took effect.
            Configure(framing);
            ASSERT_TRUE(stack.sendTo(route.outgoing, "127.0.0.1", RelayPort()));
            auto wrapped = server1_.receive(kWait);
            ASSERT_TRUE(wrapped);
            EXPECT_EQ(wrapped->bytes, framing.Outgoing(stack.port(), route.host, route.hostBytes,
                                                       route.port, route.outgoing));

            ASSERT_TRUE(server1_.sendTo(framing.Incoming(stack.port(), route.incoming), "127.0.0.1",
                                        RelayPort()));
            auto delivered = stack.receive(kWait);
            ASSERT_TRUE(delivered);
            EXPECT_EQ(delivered->bytes, route.incoming);
            EXPECT_EQ(delivered->senderPort, RelayPort());
        }
    }
}

TEST_F(TunnelRelayTest, TunnelDatagramOf25BytesIsDropped) {
    Configure(kFramings[0]);
    const std::string header = kFramings[0].Incoming(sipStack_.port(), "");
    // The text header alone is 20 bytes, so the first datagram is 25 bytes and the second is 26.
    ASSERT_EQ(header.size(), 20u);
    ASSERT_TRUE(server1_.sendTo(header + "abcde", "127.0.0.1", RelayPort()));
    ASSERT_TRUE(server1_.sendTo(header + "abcdef", "127.0.0.1", RelayPort()));
    // The first datagram to arrive is the 26-byte one, so the 25-byte one was never delivered.
    auto delivered = sipStack_.receive(kWait);
    ASSERT_TRUE(delivered);
    EXPECT_EQ(delivered->bytes, "abcdef");
}

TEST_F(TunnelRelayTest, SelectedProfileChoosesServerAndFraming) {
    relay_->SetBinaryHeader(true);
    // Profile 1 prefixes one 0x11 byte with no shift. Profile 2 prefixes two 0x22 bytes and shifts
    // by 5.
    ASSERT_TRUE(relay_->SetProfileValues(1, 0x11, 1, 0));
    ASSERT_TRUE(relay_->SetProfileValues(2, 0x22, 2, 5));
    const std::string ping = "ping";

    ASSERT_TRUE(sipStack_.sendTo(ping, "127.0.0.1", RelayPort()));
    auto first = server1_.receive(kWait);
    ASSERT_TRUE(first);  // profile 1 is active from the start
    EXPECT_EQ(first->bytes.substr(0, 2), "\x11\x7f");

    ASSERT_TRUE(relay_->SelectProfile(2));
    // Only profiles 1 and 2 exist, so 3 and 0 are refused.
    EXPECT_FALSE(relay_->SelectProfile(3));
    EXPECT_FALSE(relay_->SelectProfile(0));
    ASSERT_TRUE(sipStack_.sendTo(ping, "127.0.0.1", RelayPort()));
    auto second = server2_.receive(kWait);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->bytes.substr(0, 3), "\x22\x27\x84");  // 0x22, then shifted 0x22 and 0x7f
    // After the switch, nothing reaches server 1 within 100 ms.
    EXPECT_FALSE(server1_.receive(100ms));
}

TEST_F(TunnelRelayTest, ProfileValuesOutsideTheirRangeAreRefused) {
    // Refused: profiles 0 and 3, prefix counts of -1 and 256, the host name tunnel.example.com, a
    // 100-character destination and an empty one.
    EXPECT_FALSE(relay_->SetProfileValues(0, 1, 1, 1));
    EXPECT_FALSE(relay_->SetProfileValues(3, 1, 1, 1));
    EXPECT_FALSE(relay_->SetProfileValues(1, 1, -1, 1));
    EXPECT_FALSE(relay_->SetProfileValues(1, 1, 256, 1));
    EXPECT_FALSE(relay_->SetProfileServer(1, "tunnel.example.com", 4000));
    EXPECT_FALSE(relay_->SetSignallingDestination(std::string(100, '1'), 5060, 5060));
    EXPECT_FALSE(relay_->SetMediaDestination("", 5060));
}

TEST_F(TunnelRelayTest, SettingsMayChangeWhileTrafficFlows) {
    Configure(kFramings[2]);
    std::atomic<bool> stop{false};
    // Keeps changing the prefix count, shift, framing and media port while the main thread sends,
    // so reads and writes of the settings overlap.
    std::thread configurer([&] {
        for (int i = 0; !stop; ++i) {
            relay_->SetProfileValues(1, 0, i % 8, i % 3);
            relay_->SetBinaryHeader(i % 2 == 0);
            relay_->SetMediaDestination("10.9.8.7", static_cast<uint16_t>(40000 + i % 100));
        }
    });
    int received = 0;
    for (int i = 0; i < 200; ++i) {
        mediaStack_.sendTo("rtp-frame", "127.0.0.1", RelayPort());
        if (server1_.receive(kWait)) {
            ++received;
        }
    }
    stop = true;
    configurer.join();
    // Every one of the 200 media frames must still reach profile 1's server, whatever framing was
    // in force when it was sent.
    EXPECT_EQ(received, 200);
}

}  // namespace
}  // namespace orvane::sip
