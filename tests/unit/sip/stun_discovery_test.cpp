/*
 * Tests for NAT discovery over STUN: how discovery results map to NAT type values, how
 * binding-test findings are classified, how server addresses are parsed, and whole Discover and
 * FindNat runs against a loopback server. FakeStunServer runs its own thread. That thread receives
 * each request, records the sender's port and replies with whatever its Answer function builds,
 * usually BindingAnswer. The tests then check the result, the mapped address and port, and the
 * source ports that were used. A server must outlive the Discover or FindNat call that talks to
 * it, because its destructor stops and joins the serving thread.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <set>
#include <thread>

#include "sip/local_host.h"
#include "sip/nat_finding.h"
#include "sip/stun_discovery.h"
#include "sip/stun_message.h"
#include "sip/stun_server.h"
#include "support/loopback_udp.h"

namespace orvane::sip {
namespace {

// Each pair is a discovery result and the NAT type value it must map to. The values 0 and 9 are
// checked next to 1 to 8, and, like 1 and 3, they map to 5.
TEST(NatTypeTest, MapsEveryResultToTheNatValue) {
    const std::pair<int, int> table[] = {{1, 5}, {2, 0}, {3, 5}, {4, 1}, {5, 2},
                                         {6, 3}, {7, 4}, {8, 4}, {0, 5}, {9, 5}};
    for (const auto& [result, nat_type] : table) {
        EXPECT_EQ(NatTypeFromResult(result), nat_type) << result;
    }
}

// Each row gives five binding-test findings in NatTestFindings order and the result ClassifyNat
// must return for them. Each of the seven rows expects a different result constant.
TEST(ClassifyNatTest, FollowsTheBindingTests) {
    struct Case {
        NatTestFindings findings;
        int result;
    };
    const Case cases[] = {
        {{false, true, true, true, false}, kNatUdpBlocked},
        {{true, true, false, true, false}, kNatOpenInternet},
        {{true, false, true, true, false}, kNatSymmetricFirewall},
        {{true, true, true, false, true}, kNatSymmetric},
        {{true, true, false, true, true}, kNatFullCone},
        {{true, false, true, true, true}, kNatRestrictedCone},
        {{true, false, false, true, true}, kNatPortRestrictedCone},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ClassifyNat(c.findings), c.result);
    }
}

TEST(ResolveStunServerTest, TakesPortAfterColonOrTheDefault) {
    sockaddr_in address{};
    ASSERT_TRUE(ResolveStunServer("198.51.100.10", 3478, &address));
    EXPECT_EQ(ntohs(address.sin_port), 3478);
    EXPECT_EQ(ntohl(address.sin_addr.s_addr), 0xC633640Au);
    ASSERT_TRUE(ResolveStunServer("198.51.100.10:3479", 3478, &address));
    EXPECT_EQ(ntohs(address.sin_port), 3479);
    // A port that is not a number falls back to the default 3478 instead of failing.
    ASSERT_TRUE(ResolveStunServer("198.51.100.10:abc", 3478, &address));
    EXPECT_EQ(ntohs(address.sin_port), 3478);
    // Host names are resolved too, and localhost must come back as the loopback address.
    ASSERT_TRUE(ResolveStunServer("localhost:4000", 3478, &address));
    EXPECT_EQ(ntohl(address.sin_addr.s_addr), INADDR_LOOPBACK);
}

TEST(ResolveStunServerTest, RefusesPortsOutside1024To65534AndBadHosts) {
    sockaddr_in address{};
    // Only ports 1024 to 65534 pass, and the test checks both edges.
    EXPECT_FALSE(ResolveStunServer("198.51.100.10:1023", 3478, &address));
    EXPECT_TRUE(ResolveStunServer("198.51.100.10:1024", 3478, &address));
    EXPECT_TRUE(ResolveStunServer("198.51.100.10:65534", 3478, &address));
    EXPECT_FALSE(ResolveStunServer("198.51.100.10:65535", 3478, &address));
    // The range check applies to the default port as well, so a valid host with default 80 is
    // refused.
    EXPECT_FALSE(ResolveStunServer("198.51.100.10", 80, &address));
    // Unparsable, empty and unresolvable hosts all fail. The .invalid domain is reserved and never
    // resolves.
    EXPECT_FALSE(ResolveStunServer("1nvalid", 3478, &address));
    EXPECT_FALSE(ResolveStunServer("", 3478, &address));
    EXPECT_FALSE(ResolveStunServer("no-such-host.invalid", 3478, &address));
}

TEST(DiscoverTest, UnresolvableServerEndsAsUdpBlockedAtOnce) {
    // An unresolvable server yields the UDP-blocked result with the mapped address left at
    // 0.0.0.0.
    const NatDiscovery discovery = Discover("1nvalid", kDefaultStunPort, 0);
    EXPECT_EQ(discovery.result, kNatUdpBlocked);
    EXPECT_EQ(NatTypeFromResult(discovery.result), kNatTypeUnknown);
    EXPECT_EQ(discovery.mapped_address, "0.0.0.0");
}

// A STUN server on loopback that answers every request through a function of the test id and
// the sender's port; it records the ports requests came from.
class FakeStunServer {
  public:
    using Answer = std::function<std::vector<std::uint8_t>(
        std::uint8_t test_id, std::uint16_t from_port, const std::uint8_t* id)>;

    // The serving thread starts in the constructor body, after every member including the socket
    // has been built, so Serve never runs on a half-built object.
    explicit FakeStunServer(Answer answer) : answer_(std::move(answer)) {
        thread_ = std::thread([this] { Serve(); });
    }
    // The join can only finish once recvfrom in Serve returns, because the loop checks stop_ only
    // between receives.
    ~FakeStunServer() {
        stop_ = true;
        thread_.join();
    }

    // The address text carries the port the loopback socket was bound to, so Discover takes it
    // through the host:port form.
    std::string address() const { return "127.0.0.1:" + std::to_string(socket_.port()); }
    // Returns a copy taken under the mutex, because the serving thread inserts into the set at the
    // same time.
    std::set<std::uint16_t> source_ports() const {
        std::lock_guard lock(mutex_);
        return source_ports_;
    }

  private:
    void Serve() {
        while (!stop_) {
            std::uint8_t request[2048];
            sockaddr_in from{};
            socklen_t size = sizeof from;
            // A failed call returns -1, which the length check below also skips.
            const ssize_t got = ::recvfrom(socket_.fd(), request, sizeof request, 0,
                                           reinterpret_cast<sockaddr*>(&from), &size);
            // Anything shorter than the 20-byte STUN header is ignored: it is neither recorded nor
            // answered.
            if (got < 20) {
                continue;
            }
            {
                std::lock_guard lock(mutex_);
                source_ports_.insert(ntohs(from.sin_port));
            }
            // Byte 4 starts the 16-byte transaction id and holds the test id. The whole id is
            // passed on so the reply can echo it.
            const auto reply = answer_(request[4], ntohs(from.sin_port), request + 4);
            // An empty answer means the server stays silent for that request.
            if (!reply.empty()) {
                ::sendto(socket_.fd(), reply.data(), reply.size(), 0,
                         reinterpret_cast<sockaddr*>(&from), size);
            }
        }
    }

    Answer answer_;
    test::LoopbackUdpSocket socket_{std::chrono::milliseconds(50)};
    // This is atomic because the destructor writes it from the test thread while Serve reads it.
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::set<std::uint16_t> source_ports_;
    std::thread thread_;
};

// Builds a Binding Response whose mapped address is the given IP and port, plus a fixed changed
// address on 127.0.0.1.
std::vector<std::uint8_t> BindingAnswer(const std::uint8_t* id, std::uint32_t mapped_ip,
                                        std::uint16_t mapped_port) {
    // Type 0x0101, then a body length of 24: two attributes, each with 4 header bytes and 8 value
    // bytes.
    std::vector<std::uint8_t> out = {0x01, 0x01, 0, 24};
    // The request's transaction id is copied in so the response answers that request.
    out.insert(out.end(), id, id + 16);
    // Each attribute is its type and length 8, then a zero byte, family 1, the port and the IPv4
    // address, all big-endian. Type 1 is the mapped address.
    const std::uint8_t attributes[] = {
        0, 1, 0, 8, 0, 1, static_cast<std::uint8_t>(mapped_port >> 8),
        static_cast<std::uint8_t>(mapped_port), static_cast<std::uint8_t>(mapped_ip >> 24),
        static_cast<std::uint8_t>(mapped_ip >> 16), static_cast<std::uint8_t>(mapped_ip >> 8),
        static_cast<std::uint8_t>(mapped_ip),
        // ChangedAddress 127.0.0.1: the second test I goes back to this server's port.
        0, 5, 0, 8, 0, 1, 0x0d, 0x97, 127, 0, 0, 1};
    out.insert(out.end(), std::begin(attributes), std::end(attributes));
    return out;
}

TEST(DiscoverTest, ServerSeeingTheComputersOwnAddressGivesOpenInternet) {
    // Every request is mapped to loopback and to the very port it came from, so the mapping looks
    // like the computer's own address.
    FakeStunServer server([](std::uint8_t, std::uint16_t from_port, const std::uint8_t* id) {
        return BindingAnswer(id, INADDR_LOOPBACK, from_port);
    });
    const NatDiscovery discovery = Discover(server.address(), kDefaultStunPort, 0);
    EXPECT_EQ(discovery.result, kNatOpenInternet);
    EXPECT_EQ(NatTypeFromResult(discovery.result), 0);
    EXPECT_EQ(discovery.mapped_address, "127.0.0.1");
    // Source port 0 picks P from 16384 to 32767 and uses P and P + 1.
    const auto ports = server.source_ports();
    // The set keeps ports sorted, so begin is P and rbegin is P + 1. A size of exactly two means
    // no other source port was used.
    ASSERT_EQ(ports.size(), 2u);
    EXPECT_GE(*ports.begin(), 16384);
    EXPECT_LE(*ports.begin(), 32767);
    EXPECT_EQ(*ports.rbegin(), *ports.begin() + 1);
    // The reported mapping is the one from the request sent from P.
    EXPECT_EQ(discovery.mapped_port, *ports.begin());
}

TEST(DiscoverTest, SecondMappingDifferingFromTheFirstIsSymmetricWhateverTestsTwoAndThreeSay) {
    constexpr std::uint32_t kPublic = 0xCB007107;  // 203.0.113.7, not ours
    // Requests with test id 10 see mapped port 50001 and all others see 50000, on an address that
    // is not loopback.
    FakeStunServer server([](std::uint8_t test_id, std::uint16_t, const std::uint8_t* id) {
        return BindingAnswer(id, kPublic, test_id == 10 ? 50001 : 50000);
    });
    const NatDiscovery discovery = Discover(server.address(), kDefaultStunPort, 0);
    EXPECT_EQ(discovery.result, kNatSymmetric);
    EXPECT_EQ(NatTypeFromResult(discovery.result), 4);
    EXPECT_EQ(discovery.mapped_address, "203.0.113.7");
    EXPECT_EQ(discovery.mapped_port, 50000);
}

TEST(DiscoverTest, NoAnswerGivesUdpBlockedAfterSevenWaits) {
    // This server never replies, so every wait runs to its full timeout.
    FakeStunServer silent([](std::uint8_t, std::uint16_t, const std::uint8_t*) {
        return std::vector<std::uint8_t>{};
    });
    const auto start = std::chrono::steady_clock::now();
    const NatDiscovery discovery = Discover(silent.address(), kDefaultStunPort, 0);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(discovery.result, kNatUdpBlocked);
    EXPECT_EQ(NatTypeFromResult(discovery.result), kNatTypeUnknown);
    // Seven waits of at least 150 ms each give a floor of 1050 ms. The 3 s ceiling catches waits
    // that run far longer.
    EXPECT_GE(took, std::chrono::milliseconds(7 * 150));
    EXPECT_LT(took, std::chrono::seconds(3));
}

TEST(DiscoverTest, PortsThatCannotBeOpenedGiveFailure) {
    // Binding to port 0 lets the system pick a free port, which this socket then keeps busy.
    const int taken = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    ::bind(taken, reinterpret_cast<sockaddr*>(&local), sizeof local);
    socklen_t size = sizeof local;
    ::getsockname(taken, reinterpret_cast<sockaddr*>(&local), &size);
    const int busy_port = ntohs(local.sin_port);
    // P + 1 is taken.
    EXPECT_EQ(Discover("127.0.0.1", kDefaultStunPort, busy_port - 1).result, kNatFailure);
    // Source port 65535 leaves no room for P + 1, so opening the pair fails here as well.
    EXPECT_EQ(Discover("127.0.0.1", kDefaultStunPort, 65535).result, kNatFailure);
    ::close(taken);
}

TEST(NatFindingTest, WithoutAnswerTheCallAnnouncesTheLocalHostText) {
    FakeStunServer silent([](std::uint8_t, std::uint16_t, const std::uint8_t*) {
        return std::vector<std::uint8_t>{};
    });
    // The first field switches discovery on. The silent server leaves the NAT type unknown, so the
    // local host text and the caller's port 16000 are announced.
    const NatFinding finding = FindNat({true, silent.address(), kDefaultStunPort}, 0);
    EXPECT_EQ(finding.nat_type, kNatTypeUnknown);
    const RtpEndpoint rtp = AnnouncedRtpEndpoint(finding, 16000);
    EXPECT_EQ(rtp.address, LOCAL_HOST_TEXT);
    EXPECT_EQ(rtp.port, 16000);
}

TEST(NatFindingTest, SwitchedOffGivesNatTypeFiveWithoutSendingAnything) {
    FakeStunServer server([](std::uint8_t, std::uint16_t from_port, const std::uint8_t* id) {
        return BindingAnswer(id, INADDR_LOOPBACK, from_port);
    });
    // With discovery switched off, no request reaches the server, as the empty port set shows,
    // even though the server would have answered.
    const NatFinding finding = FindNat({false, server.address(), kDefaultStunPort}, 0);
    EXPECT_EQ(finding.nat_type, kNatTypeUnknown);
    EXPECT_TRUE(server.source_ports().empty());
    EXPECT_EQ(AnnouncedRtpEndpoint(finding, 16002).address, LOCAL_HOST_TEXT);
}

TEST(NatFindingTest, AnsweredDiscoveryAnnouncesTheMappedAddress) {
    FakeStunServer server([](std::uint8_t, std::uint16_t from_port, const std::uint8_t* id) {
        return BindingAnswer(id, INADDR_LOOPBACK, from_port);
    });
    const NatFinding finding = FindNat({true, server.address(), kDefaultStunPort}, 0);
    EXPECT_EQ(finding.nat_type, 0);
    // With a known NAT type the mapped address and port replace the local ones, so the announced
    // port is P from discovery, not 16000.
    const RtpEndpoint rtp = AnnouncedRtpEndpoint(finding, 16000);
    EXPECT_EQ(rtp.address, "127.0.0.1");
    EXPECT_EQ(rtp.port, *server.source_ports().begin());
}

}  // namespace
}  // namespace orvane::sip
