/*
 * Drives CUDPSocketData over real loopback sockets. Each test opens a phone socket on a
 * system-chosen port, points it at the fixture's lock and CDataAction queue with Rebind, and
 * starts its receive thread. It then sends datagrams from UdpTestSocket helpers and waits on the
 * queue. The tests check which datagrams are queued and with what fields, how Rebind moves or
 * keeps the socket, and that Destroy frees the port. They also check that bind failures show a
 * message box through the recording box and return the Winsock code.
 */
#include "sip/udp_socket_data.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>

#include "platform/wsa_errors.h"
#include "skin/messages_map.h"
#include "support/udp_test_socket.h"

namespace orvane::sip {
namespace {

using namespace std::chrono_literals;
using test::UdpTestSocket;
using test::WaitForItem;

// Upper bound for each wait on a datagram; a passing test returns sooner.
constexpr auto kWait = 2000ms;

// A phone socket on a free port, receiving into the fixture's queue.
class UdpSocketDataTest : public ::testing::Test {
  protected:
    // Port 0 in both the constructor and Rebind lets the system choose the port; LocalPort reports
    // the one chosen.
    std::unique_ptr<CUDPSocketData> Start(SocketRole role, int smallestLength) {
        auto socket = std::make_unique<CUDPSocketData>(0, smallestLength, role, boxes_);
        EXPECT_EQ(socket->Open(), 0);
        EXPECT_EQ(socket->Rebind(0, &lock_, &queue_), 0);
        EXPECT_TRUE(socket->StartReceiving());
        return socket;
    }

    // Sends the probe, then a marker that is always queued; true when the probe was queued
    // before the marker (loopback keeps the order of datagrams).
    bool ProbeIsQueued(const UdpTestSocket& sender, uint16_t port, const std::string& probe) {
        // 300 bytes is longer than both bounds, 200 and 1, and shorter than 4096, so the marker is
        // queued for either role.
        const std::string marker(300, 'M');
        EXPECT_TRUE(sender.sendTo(probe, "127.0.0.1", port));
        EXPECT_TRUE(sender.sendTo(marker, "127.0.0.1", port));
        auto first = WaitForItem(lock_, queue_, kWait);
        if (first == nullptr) {
            ADD_FAILURE() << "nothing queued";
            return false;
        }
        // The marker arriving first means the probe was dropped, and nothing else is left to
        // drain.
        if (first->textA == marker) {
            return false;
        }
        EXPECT_NE(WaitForItem(lock_, queue_, kWait), nullptr);  // the marker
        return true;
    }

    platform::RecordingMessageBox boxes_;
    std::mutex lock_;
    CDataAction queue_;
};

struct LengthCase {
    const char* name;
    SocketRole role;
    int smallestLength;
    std::size_t size;
    bool queued;
};

TEST_F(UdpSocketDataTest, QueuesOnlyDatagramsLongerThanTheBoundAndShorterThan4096) {
    // The bound is exclusive: on a SIP socket 200 bytes are dropped and 201 queued, on a control
    // socket 1 byte is dropped and 2 queued, and from 4096 bytes up every datagram is dropped.
    const LengthCase cases[] = {
        {"SIP 200 bytes", SocketRole::Sip, kSipSmallestLength, 200, false},
        {"SIP 201 bytes", SocketRole::Sip, kSipSmallestLength, 201, true},
        {"control 1 byte", SocketRole::Control, kControlSmallestLength, 1, false},
        {"control 2 bytes", SocketRole::Control, kControlSmallestLength, 2, true},
        {"SIP 4095 bytes", SocketRole::Sip, kSipSmallestLength, 4095, true},
        {"SIP 4096 bytes", SocketRole::Sip, kSipSmallestLength, 4096, false},
        {"SIP 9000 bytes", SocketRole::Sip, kSipSmallestLength, 9000, false},
    };
    UdpTestSocket sender;
    ASSERT_TRUE(sender.ok());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own socket, so the role and bound in force are those of the case.
        auto socket = Start(c.role, c.smallestLength);
        EXPECT_EQ(ProbeIsQueued(sender, socket->LocalPort(), std::string(c.size, '7')), c.queued);
    }
}

TEST_F(UdpSocketDataTest, QueuedItemCarriesTheTextUpToItsFirstZeroAndTheSender) {
    auto socket = Start(SocketRole::Control, kControlSmallestLength);
    UdpTestSocket sender;
    // Fifteen bytes with a zero after the tenth; textA stops at that zero, textB holds the
    // sender's address and value holds its port.
    ASSERT_TRUE(
        sender.sendTo(std::string("0123456789\0tail", 15), "127.0.0.1", socket->LocalPort()));
    auto item = WaitForItem(lock_, queue_, kWait);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->textA, "0123456789");
    EXPECT_EQ(item->textB, "127.0.0.1");
    EXPECT_EQ(item->value, sender.port());
}

struct TypeCase {
    const char* name;
    SocketRole role;
    bool highSenderPort;  // from 65001 or above
    int type;
};

TEST_F(UdpSocketDataTest, OnlyTheControlSocketYieldsControlDatagrams) {
    // Type 6 marks a control datagram and 2 an ordinary one; only the control role with a sender
    // port from kFirstControlSenderPort up gives 6.
    const TypeCase cases[] = {
        {"control socket, sender 65001 or above", SocketRole::Control, true, 6},
        {"control socket, lower sender port", SocketRole::Control, false, 2},
        // Anyone on the network could send from a high port: the SIP socket never yields 6.
        {"SIP socket, sender 65001 or above", SocketRole::Sip, true, 2},
        {"SIP socket, lower sender port", SocketRole::Sip, false, 2},
    };
    // Both senders stay open across all cases; the high one is drawn from kFirstControlSenderPort
    // to 65120, the low one from 40000 to 40100.
    auto high = UdpTestSocket::InRange("127.0.0.1", kFirstControlSenderPort, 65120);
    ASSERT_NE(high, nullptr);
    auto low = UdpTestSocket::InRange("127.0.0.1", 40000, 40100);
    ASSERT_NE(low, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A bound of 1 lets the 11-byte number through for either role.
        auto socket = Start(c.role, 1);
        const UdpTestSocket& sender = c.highSenderPort ? *high : *low;
        ASSERT_TRUE(sender.sendTo("18005550100", "127.0.0.1", socket->LocalPort()));
        auto item = WaitForItem(lock_, queue_, kWait);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->type, c.type);
    }
}

TEST_F(UdpSocketDataTest, ControlSocketListensOnLoopbackOnly) {
    auto control = Start(SocketRole::Control, kControlSmallestLength);
    auto sip = Start(SocketRole::Sip, kSipSmallestLength);
    // Another address on the same port is free only when the socket holds just 127.0.0.1.
    EXPECT_FALSE(UdpTestSocket("127.0.0.1", control->LocalPort()).ok());
    EXPECT_TRUE(UdpTestSocket("127.0.0.2", control->LocalPort()).ok())
        << "the control socket listens on more than loopback";
    EXPECT_FALSE(UdpTestSocket("127.0.0.2", sip->LocalPort()).ok())
        << "the SIP socket listens on every address";
}

TEST_F(UdpSocketDataTest, RebindToTheSamePortSwitchesOnlyTheQueue) {
    auto socket = Start(SocketRole::Sip, kSipSmallestLength);
    const uint16_t port = socket->LocalPort();
    // Rebinding to port 0 keeps the socket: its bound port is 0 and the system chose the real one.
    std::mutex otherLock;
    CDataAction other;
    // Returns 0 and keeps the port; from now on datagrams go only to the other queue.
    EXPECT_EQ(socket->Rebind(0, &otherLock, &other), 0);
    EXPECT_EQ(socket->LocalPort(), port);

    UdpTestSocket sender;
    ASSERT_TRUE(sender.sendTo(std::string(300, 'a'), "127.0.0.1", port));
    EXPECT_NE(WaitForItem(otherLock, other, kWait), nullptr);
    // The fixture's queue is read under its own lock, the one the receive thread used before the
    // rebind.
    std::lock_guard guard(lock_);
    EXPECT_TRUE(queue_.Empty());
}

TEST_F(UdpSocketDataTest, RebindToAnotherPortMovesTheSocketWithinTheBound) {
    auto socket = Start(SocketRole::Sip, kSipSmallestLength);
    const uint16_t oldPort = socket->LocalPort();
    const uint16_t newPort = test::FreeUdpPort();

    // Rebind must return within two seconds even though the old receive thread is blocked waiting
    // for data.
    const auto begin = std::chrono::steady_clock::now();
    ASSERT_EQ(socket->Rebind(newPort, &lock_, &queue_), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - begin, 2000ms);
    // BoundPort is the port asked for and LocalPort the one in use; after a move to a fixed port
    // both agree.
    EXPECT_EQ(socket->BoundPort(), newPort);
    EXPECT_EQ(socket->LocalPort(), newPort);

    UdpTestSocket sender;
    const std::string datagram(300, 'n');
    // The old port is closed; the new receive thread queues what reaches the new one.
    UdpTestSocket oldPortFree("0.0.0.0", oldPort);
    EXPECT_TRUE(oldPortFree.ok());
    ASSERT_TRUE(sender.sendTo(datagram, "127.0.0.1", newPort));
    auto item = WaitForItem(lock_, queue_, kWait);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->textA, datagram);
}

// Rebind on a socket that never started receiving only moves it; the datagram sent before
// StartReceiving is queued once the thread starts.
TEST_F(UdpSocketDataTest, RebindOfASocketNotYetReceivingStartsNoThread) {
    CUDPSocketData socket(0, kSipSmallestLength, SocketRole::Sip, boxes_);
    ASSERT_EQ(socket.Open(), 0);
    const uint16_t newPort = test::FreeUdpPort();
    ASSERT_EQ(socket.Rebind(newPort, &lock_, &queue_), 0);
    UdpTestSocket sender;
    ASSERT_TRUE(sender.sendTo(std::string(300, 'q'), "127.0.0.1", newPort));
    // 100 ms with nothing queued shows that no thread is reading yet.
    EXPECT_EQ(WaitForItem(lock_, queue_, 100ms), nullptr);
    ASSERT_TRUE(socket.StartReceiving());
    // A second StartReceiving on the same socket returns false.
    EXPECT_FALSE(socket.StartReceiving());
    EXPECT_NE(WaitForItem(lock_, queue_, kWait), nullptr);  // waited in the socket's buffer
}

TEST_F(UdpSocketDataTest, DestroyReturnsWithinTheBoundWhileTheThreadWaitsForData) {
    auto socket = Start(SocketRole::Sip, kSipSmallestLength);
    const uint16_t port = socket->LocalPort();
    std::this_thread::sleep_for(50ms);  // the receive thread is now blocked waiting
    const auto begin = std::chrono::steady_clock::now();
    socket->Destroy();
    EXPECT_LT(std::chrono::steady_clock::now() - begin, 2000ms);
    // After Destroy the socket reports port 0, refuses to send and has released its port to
    // others.
    EXPECT_EQ(socket->LocalPort(), 0);
    EXPECT_FALSE(socket->Send("x", "127.0.0.1", port));
    UdpTestSocket portFree("0.0.0.0", port);
    EXPECT_TRUE(portFree.ok());
    socket.reset();  // a second shutdown is harmless
}

TEST_F(UdpSocketDataTest, BindFailureShowsTheErrorTextAndReturnsTheCode) {
    auto& texts = skin::CMessagesMap::Instance();
    texts.SetText("APP_NAME", "Orvane");
    texts.SetText("IDS_SOCK_WSAEADDRINUSE_ERR", "The port is in use.");
    // Held in an optional so that the port can be released partway through the test.
    std::optional<UdpTestSocket> occupant;
    occupant.emplace("0.0.0.0", 0);
    ASSERT_TRUE(occupant->ok());

    // Asks for the occupied port: Open returns the Winsock code and shows one box, and a socket
    // that failed to open cannot start receiving.
    CUDPSocketData socket(occupant->port(), kSipSmallestLength, SocketRole::Sip, boxes_);
    EXPECT_EQ(socket.Open(), platform::WSAEADDRINUSE);
    EXPECT_FALSE(socket.StartReceiving());

    auto moving = Start(SocketRole::Sip, kSipSmallestLength);
    const uint16_t wanted = occupant->port();
    // A failed Rebind leaves the socket closed, so LocalPort drops to 0.
    EXPECT_EQ(moving->Rebind(wanted, &lock_, &queue_), platform::WSAEADDRINUSE);
    EXPECT_EQ(moving->LocalPort(), 0);

    // Once the port is free, rebinding to it again opens the socket and receives again.
    occupant.reset();
    EXPECT_EQ(moving->Rebind(wanted, &lock_, &queue_), 0);
    UdpTestSocket sender;
    ASSERT_TRUE(sender.sendTo(std::string(300, 'r'), "127.0.0.1", wanted));
    EXPECT_NE(WaitForItem(lock_, queue_, kWait), nullptr);

    const auto shown = boxes_.shown();
    // Exactly two boxes: one from the failed Open and one from the failed Rebind; the successful
    // Rebind adds none.
    ASSERT_EQ(shown.size(), 2u);
    for (const auto& box : shown) {
        EXPECT_EQ(box.caption, "Orvane");
        EXPECT_EQ(box.text, "The port is in use.");
        EXPECT_EQ(box.icon, platform::MessageBoxIcon::Error);
    }
}

TEST_F(UdpSocketDataTest, SendDeliversTheTextOrItsGivenLength) {
    auto socket = Start(SocketRole::Sip, kSipSmallestLength);
    UdpTestSocket peer;
    // Without a length the whole text is sent; a length of 3 sends its first three bytes.
    EXPECT_TRUE(socket->Send("REGISTER", "127.0.0.1", peer.port()));
    EXPECT_TRUE(socket->Send("REGISTER", "127.0.0.1", peer.port(), 3));
    auto whole = peer.receive(kWait);
    auto part = peer.receive(kWait);
    ASSERT_TRUE(whole && part);
    EXPECT_EQ(whole->bytes, "REGISTER");
    EXPECT_EQ(whole->senderPort, socket->LocalPort());
    EXPECT_EQ(part->bytes, "REG");

    // A host name instead of a numeric address, a negative length and a null text each make Send
    // return false.
    EXPECT_FALSE(socket->Send("x", "proxy.example.com", peer.port()));
    EXPECT_FALSE(socket->Send("x", "127.0.0.1", peer.port(), -2));
    EXPECT_FALSE(socket->Send(nullptr, "127.0.0.1", peer.port()));
}

TEST_F(UdpSocketDataTest, SendingFromAnotherThreadDuringRebindsIsSafe) {
    auto socket = Start(SocketRole::Sip, kSipSmallestLength);
    UdpTestSocket peer;
    std::atomic<bool> stop{false};
    // Send runs on a second thread while the main thread rebinds the socket to 20 fresh ports in a
    // row; the test needs every rebind to succeed, the sender to finish and the peer to receive at
    // least one ping.
    std::thread sender([&] {
        while (!stop) {
            socket->Send("ping", "127.0.0.1", peer.port());
        }
    });
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(socket->Rebind(test::FreeUdpPort(), &lock_, &queue_), 0);
    }
    stop = true;
    sender.join();
    EXPECT_TRUE(peer.receive(kWait).has_value());
}

}  // namespace
}  // namespace orvane::sip
