// Senders that are not on loopback: they may not make the phone dial, and may not use the tunnel
// relay as an open relay. The phone runs in one network namespace, the senders in another.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

#include "integration/sip/veth_namespaces.h"
#include "sip/udp_socket_data.h"
#include "support/udp_test_socket.h"

namespace orvane::sip {
namespace {

using namespace std::chrono_literals;
using test::UdpTestSocket;
using test::VethNamespaces;
using test::WaitForItem;

// Fixed ports in the phone's namespace: the SIP stack's port, which the relay also uses as the
// local port for its signalling destination.
constexpr uint16_t kLocalSipPort = 5060;
constexpr uint16_t kRelayPort = 7000;
constexpr uint16_t kTunnelPort = 4000;

// Each test builds its sockets inside the veth namespaces and skips when they cannot be set up.
class UdpNonLoopbackTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!namespaces_.ready()) {
            GTEST_SKIP() << namespaces_.reason();
        }
    }

    // Builds the socket on a thread that has entered the phone's or the peer's namespace, so it
    // stays bound in that namespace's network. Failures are recorded as non-fatal expectations, so
    // the pointer comes back null if the namespace could not be entered.
    std::unique_ptr<UdpTestSocket> SocketIn(bool phone, const std::string& address, uint16_t port) {
        std::unique_ptr<UdpTestSocket> socket;
        auto make = [&] { socket = std::make_unique<UdpTestSocket>(address, port); };
        EXPECT_TRUE(phone ? namespaces_.InPhone(make) : namespaces_.InPeer(make));
        EXPECT_TRUE(socket && socket->ok()) << address << ":" << port;
        return socket;
    }

    VethNamespaces namespaces_;
    // Passed to the socket factories.
    platform::RecordingMessageBox boxes_;
    // lock_ guards queue_. Sockets rebound with both push what they receive into queue_, and
    // WaitForItem takes items from it under the lock.
    std::mutex lock_;
    CDataAction queue_;
};

TEST_F(UdpNonLoopbackTest, DatagramsFromAnotherHostAreNeverControlDatagrams) {
    std::unique_ptr<CUDPSocketData> control;
    std::unique_ptr<CUDPSocketData> sip;
    ASSERT_TRUE(namespaces_.InPhone([&] {
        control = MakeControlSocket(boxes_);
        sip = MakeSipSocket(kLocalSipPort, boxes_);
        EXPECT_EQ(control->Open(), 0);
        EXPECT_EQ(sip->Open(), 0);
    }));
    // The control socket must hold kControlPort itself, since both senders below address that
    // port.
    ASSERT_EQ(control->LocalPort(), kControlPort);
    for (auto* socket : {control.get(), sip.get()}) {
        // Rebinding to the port already held hands each socket the shared lock and queue, so
        // anything it receives shows up in queue_.
        ASSERT_EQ(socket->Rebind(socket->BoundPort(), &lock_, &queue_), 0);
        ASSERT_TRUE(socket->StartReceiving());
    }

    // A host on the network sends a number from the click-to-call port to both sockets.
    auto remote = SocketIn(false, VethNamespaces::kPeerAddress, kFirstControlSenderPort);
    const std::string number = "19005550199";
    // Padding makes the SIP-port copy differ from the bare number, so the queue item shows which
    // socket heard it.
    const std::string notSip = number + std::string(250, ' ');
    ASSERT_TRUE(remote->sendTo(number, VethNamespaces::kPhoneAddress, kControlPort));
    ASSERT_TRUE(remote->sendTo(notSip, VethNamespaces::kPhoneAddress, kLocalSipPort));
    // Only the padded copy to the SIP port should arrive, as an ordinary datagram tagged with the
    // peer's address and port.
    auto fromRemote = WaitForItem(lock_, queue_, 2000ms);
    ASSERT_NE(fromRemote, nullptr);
    EXPECT_EQ(fromRemote->type, kActionReceivedDatagram);
    EXPECT_EQ(fromRemote->textA, notSip);
    EXPECT_EQ(fromRemote->textB, VethNamespaces::kPeerAddress);
    EXPECT_EQ(fromRemote->value, kFirstControlSenderPort);

    // The click-to-call component on the phone's own host is heard.
    auto local = SocketIn(true, "127.0.0.1", kFirstControlSenderPort);
    ASSERT_TRUE(local->sendTo(number, "127.0.0.1", kControlPort));
    auto fromLocal = WaitForItem(lock_, queue_, 2000ms);
    ASSERT_NE(fromLocal, nullptr);
    EXPECT_EQ(fromLocal->type, kActionControlDatagram);
    EXPECT_EQ(fromLocal->textA, number);

    // The remote number sent to the control port must not have been queued in any form.
    EXPECT_EQ(WaitForItem(lock_, queue_, 300ms), nullptr) << "the remote number was queued";
}

TEST_F(UdpNonLoopbackTest, RelayServesTheTunnelServerAndDropsOtherRemoteSenders) {
    std::unique_ptr<CUDPSocketData> relay;
    ASSERT_TRUE(namespaces_.InPhone([&] {
        relay = MakeTunnelRelay(boxes_);
        EXPECT_EQ(relay->Open(), 0);
        // The relay gets no lock or queue: it forwards datagrams itself instead of queuing them.
        EXPECT_EQ(relay->Rebind(kRelayPort, nullptr, nullptr), 0);
    }));
    ASSERT_EQ(relay->LocalPort(), kRelayPort);
    ASSERT_TRUE(relay->StartReceiving());
    ASSERT_TRUE(relay->SetSignallingDestination("10.1.2.3", 5062, kLocalSipPort));
    ASSERT_TRUE(relay->SetMediaDestination("10.9.8.7", 40000));
    ASSERT_TRUE(relay->SetProfileServer(1, VethNamespaces::kPeerAddress, kTunnelPort));

    auto sipStack = SocketIn(true, "127.0.0.1", kLocalSipPort);
    auto tunnel = SocketIn(false, VethNamespaces::kPeerAddress, kTunnelPort);
    // The stranger uses a second peer address, so only the address, not the port, tells it apart
    // from the tunnel server.
    auto stranger = SocketIn(false, VethNamespaces::kOtherPeerAddress, kLocalSipPort);

    // Neither a plain datagram nor a tunnel frame from a stranger gets through.
    char frame[21];
    std::snprintf(frame, sizeof frame, "%-15s%-5u", "127.0.0.1", kLocalSipPort);
    ASSERT_TRUE(stranger->sendTo("INVITE sip:19005550199@10.1.2.3 SIP/2.0\r\n\r\n",
                                 VethNamespaces::kPhoneAddress, kRelayPort));
    ASSERT_TRUE(stranger->sendTo(std::string(frame) + "forged answer",
                                 VethNamespaces::kPhoneAddress, kRelayPort));

    const std::string request = "REGISTER sip:10.1.2.3 SIP/2.0\r\n\r\n";
    ASSERT_TRUE(sipStack->sendTo(request, "127.0.0.1", kRelayPort));
    auto wrapped = tunnel->receive(2000ms);
    ASSERT_TRUE(wrapped);
    // The first 40 bytes are the wrapping header. The first datagram the tunnel receives must be
    // the SIP stack's request, not either of the stranger's.
    EXPECT_EQ(wrapped->bytes.substr(40), request) << "a stranger's datagram was relayed";
    EXPECT_EQ(wrapped->senderAddress, VethNamespaces::kPhoneAddress);

    const std::string answer = "SIP/2.0 200 OK\r\n\r\n";
    ASSERT_TRUE(
        tunnel->sendTo(std::string(frame) + answer, VethNamespaces::kPhoneAddress, kRelayPort));
    auto delivered = sipStack->receive(2000ms);
    ASSERT_TRUE(delivered);
    EXPECT_EQ(delivered->bytes, answer) << "the stranger's forged answer was delivered";
    // Nothing else arrives in either direction, so the stranger's frame was dropped and not queued
    // behind.
    EXPECT_FALSE(sipStack->receive(200ms));
    EXPECT_FALSE(tunnel->receive(200ms));
}

}  // namespace
}  // namespace orvane::sip
