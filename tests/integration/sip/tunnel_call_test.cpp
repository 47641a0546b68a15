// A call through the tunnel relay: the engine's SIP and RTP go to its relay on loopback, the relay
// wraps them for a stand-in tunnel server, which unwraps them, forwards them to SIPp and to the far
// end's RTP socket, and wraps their answers back the other way.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>
#include <thread>

#include "support/loopback_udp.h"
#include "support/udp_test_socket.h"
#include "tests/integration/sip/phone_harness.h"

namespace orvane::sip {
namespace {

using namespace test_support;
using namespace std::chrono_literals;

constexpr std::size_t kHeader = 40;  // text header: 15 + 5 + 15 + 5 characters

// The tunnel server: text headers, every byte after the first shifted on the way in, every byte
// shifted on the way out. One forwarding socket per local port keeps the answers apart.
class TunnelStandIn final {
  public:
    explicit TunnelStandIn(int shift) : shift_(shift), thread_([this] { Run(); }) {}
    ~TunnelStandIn() {
        stop_ = true;
        thread_.join();
    }

    bool ok() const { return tunnel_.ok(); }
    uint16_t port() const { return tunnel_.port(); }

    // The first lines of the SIP messages that came out of the tunnel, and the count of the other
    // datagrams, per direction.
    std::vector<std::string> SipLinesOut() const {
        std::lock_guard guard(mutex_);
        return sipLinesOut_;
    }
    int MediaOut() const { return mediaOut_; }
    int MediaIn() const { return mediaIn_; }
    // The forwarding socket of the local port other than the SIP port (the RTP stream's).
    std::optional<uint16_t> MediaForwarder(uint16_t sipPort) const {
        std::lock_guard guard(mutex_);
        for (const auto& [local, socket] : forwarders_) {
            if (local != sipPort) {
                return socket->port();
            }
        }
        return std::nullopt;
    }

  private:
    void Run() {
        while (!stop_) {
            if (auto wrapped = tunnel_.receive(5ms)) {
                relayPort_ = wrapped->senderPort;
                Forward(wrapped->bytes);
            }
            std::lock_guard guard(mutex_);
            for (const auto& [local, socket] : forwarders_) {
                while (auto answer = socket->receive(0ms)) {
                    char header[21];
                    std::snprintf(header, sizeof header, "%-15s%-5u", "127.0.0.1", local);
                    std::string back = header + answer->bytes;
                    for (char& c : back) {
                        c = static_cast<char>(static_cast<uint8_t>(c) + shift_);
                    }
                    if (!answer->bytes.starts_with("SIP/2.0") && answer->bytes.size() >= 12) {
                        ++mediaIn_;
                    }
                    tunnel_.sendTo(back, "127.0.0.1", relayPort_);
                }
            }
        }
    }

    void Forward(std::string bytes) {
        for (std::size_t i = 1; i < bytes.size(); ++i) {
            bytes[i] = static_cast<char>(static_cast<uint8_t>(bytes[i]) - shift_);
        }
        if (bytes.size() <= kHeader || !bytes.starts_with("127.0.0.1 ")) {
            return;  // keep-alives carry no payload
        }
        const auto field = [&](std::size_t at, std::size_t size) {
            const std::string text = bytes.substr(at, size);
            return text.substr(0, text.find(' '));
        };
        const auto sender = static_cast<uint16_t>(std::stoi(field(15, 5)));
        const std::string host = field(20, 15);
        const auto port = static_cast<uint16_t>(std::stoi(field(35, 5)));
        const std::string payload = bytes.substr(kHeader);
        std::lock_guard guard(mutex_);
        auto& socket = forwarders_[sender];
        if (!socket) {
            socket = std::make_unique<test::UdpTestSocket>();
        }
        if (payload.find(" SIP/2.0\r\n") != std::string::npos || payload.starts_with("SIP/2.0")) {
            sipLinesOut_.push_back(payload.substr(0, payload.find("\r\n")));
        } else {
            ++mediaOut_;
        }
        socket->sendTo(payload, host, port);
    }

    const int shift_;
    test::UdpTestSocket tunnel_{"127.0.0.2"};
    std::atomic<bool> stop_{false};
    std::atomic<uint16_t> relayPort_{0};
    mutable std::mutex mutex_;
    std::map<uint16_t, std::unique_ptr<test::UdpTestSocket>> forwarders_;
    std::vector<std::string> sipLinesOut_;
    std::atomic<int> mediaOut_{0};
    std::atomic<int> mediaIn_{0};
    std::thread thread_;
};

// RTP packets received by any channel of the media library in this process.
uint32_t PacketsReceivedByMediaLibrary() {
    uint32_t total = 0;
    for (int channel = 0; channel < 64; ++channel) {
        TSChannelStats stats{};
        if (TSVoice_GetChannelStats(channel, &stats) == TS_OK) {
            total += stats.packets_received;
        }
    }
    return total;
}

TEST(TunnelCallTest, AnsweredCallRunsSignallingAndMediaThroughTheTunnel) {
    if (!orvane::test::ProgramInPath("sipp")) {
        GTEST_SKIP() << "sipp is not installed";
    }
    TunnelStandIn tunnel(/*shift=*/9);
    ASSERT_TRUE(tunnel.ok()) << "127.0.0.2 must be loopback";
    orvane::test::LoopbackUdpSocket farRtp{20ms};
    SippPeer sipp;
    ASSERT_TRUE(
        sipp.Start("uas_answer_hangup_here.xml", {{"rtpport", std::to_string(farRtp.port())}}));
    Phone phone(sipp.port(), ClientOptions{}, [&](EngineConfig& config) {
        config.tunnel = true;
        config.tunnelProfile1 = {"127.0.0.2", tunnel.port()};
    });
    ASSERT_EQ(phone.started(), 0);
    phone.client().SetTunnelProfileValues(1, 0, 0, 9);

    ASSERT_EQ(phone.client().Call(kNumber, 2, false), 0);
    ASSERT_TRUE(phone.WaitEvent(kEventConnected)) << sipp.output();
    // The phone's RTP reaches the far end through the tunnel, and the far end's reaches the phone.
    ASSERT_TRUE(farRtp.Receive(3s)) << "no RTP came out of the tunnel";
    const auto forwarder = tunnel.MediaForwarder(static_cast<uint16_t>(phone.localPort()));
    ASSERT_TRUE(forwarder);
    const uint32_t before = PacketsReceivedByMediaLibrary();
    for (int i = 0; i < 10; ++i) {
        // PCMU, sequence i, timestamp 160 i, one SSRC, 20 ms of silence.
        std::string rtp = std::string("\x80\x00\x00\x00\x00\x00\x00\x00\x12\x34\x56\x78", 12) +
                          std::string(160, '\xff');
        rtp[3] = static_cast<char>(i);
        rtp[6] = static_cast<char>((160 * i) >> 8);
        rtp[7] = static_cast<char>((160 * i) & 0xff);
        farRtp.SendTo(*forwarder, rtp);
        std::this_thread::sleep_for(20ms);
    }
    const auto giveUp = std::chrono::steady_clock::now() + 2s;
    while (PacketsReceivedByMediaLibrary() == before && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_GT(PacketsReceivedByMediaLibrary(), before);
    EXPECT_GE(tunnel.MediaIn(), 10);

    phone.client().HangUp();
    EXPECT_EQ(sipp.Wait(), 0) << sipp.output();
    ASSERT_TRUE(phone.WaitEvent(kEventCallOver));
    EXPECT_TRUE(phone.WaitIdle());

    const auto lines = tunnel.SipLinesOut();
    const auto sent = [&](const std::string& start) {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& line) { return line.starts_with(start); });
    };
    EXPECT_TRUE(sent("INVITE sip:" + kNumber));
    EXPECT_TRUE(sent("ACK "));
    EXPECT_TRUE(sent("BYE "));
    EXPECT_GT(tunnel.MediaOut(), 0);
}

}  // namespace
}  // namespace orvane::sip
