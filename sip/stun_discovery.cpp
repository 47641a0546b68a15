/*
 * Runs the classic binding tests from two UDP sockets bound to adjacent ports and turns the
 * answers into a NAT result. Discover resolves the server, picks and binds the ports, then hands
 * both sockets to a DiscoveryRun. The run's loop alternates between waiting on both sockets and
 * resending every test still unanswered. Each answer is routed by its first transaction-ID byte,
 * which the request carried as the test number. Test 1's answer supplies the mapped and changed
 * addresses that the changed-address and hairpin tests are sent to. Finish then checks whether the
 * mapped address is local and passes the collected flags to ClassifyNat.
 */
#include "sip/stun_discovery.h"

#include <arpa/inet.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "sip/stun_message.h"
#include "sip/stun_server.h"

namespace orvane::sip {
namespace {

using Clock = std::chrono::steady_clock;

// Test numbers travel in the first transaction-ID byte of each request, so an answer's byte 0 says
// which test it belongs to; the values must fit a byte and differ from each other.
enum TestId : std::uint8_t {
    kTest1 = 1,
    kTest2 = 2,
    kTest3 = 3,
    kTest1Changed = 10,
    kTestHairpin = 11,
};

constexpr auto kAnswerWait = std::chrono::milliseconds(150);
constexpr auto kSendPause = std::chrono::milliseconds(10);
// Run returns once rounds_ exceeds this. With no answer at all there are seven send rounds
// (rounds_ 0 through 6) before the eighth empty wait ends the run.
constexpr int kMaxSilentRounds = 6;
// Answers reset the round counter; a peer that never stops sending must not hold the engine.
constexpr auto kRunLimit = std::chrono::seconds(5);
constexpr std::size_t kReceiveSize = 2048;
// Discover picks source_port as base + random % span: a draw of 40000 gives 16384 + 7232 = 23616,
// with the secondary socket on 23617.
constexpr int kRandomPortBase = 16384;
constexpr int kRandomPortSpan = 16384;

void Diagnose(const char* what) {
    std::fprintf(stderr, "stun: %s: %s\n", what, std::strerror(errno));
}

// Owns one IPv4 datagram socket for its lifetime; a failed socket() leaves fd_ negative, which
// makes Bind return false without calling bind.
class UdpSocket final {
  public:
    UdpSocket() : fd_(::socket(AF_INET, SOCK_DGRAM, 0)) {}
    ~UdpSocket() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;

    // address is in host byte order, as in StunAddress; port 0 lets the system choose, which
    // Finish uses when only the address matters.
    bool Bind(std::uint32_t address, int port) {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(address);
        local.sin_port = htons(static_cast<std::uint16_t>(port));
        return fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0;
    }
    int fd() const { return fd_; }

  private:
    const int fd_;
};

sockaddr_in Endpoint(std::uint32_t address, std::uint16_t port) {
    sockaddr_in endpoint{};
    endpoint.sin_family = AF_INET;
    endpoint.sin_addr.s_addr = htonl(address);
    endpoint.sin_port = htons(port);
    return endpoint;
}

std::string DottedText(std::uint32_t address) {
    char text[16];
    std::snprintf(text, sizeof text, "%d.%d.%d.%d", static_cast<int>(address >> 24),
                  static_cast<int>((address >> 16) & 0xff), static_cast<int>((address >> 8) & 0xff),
                  static_cast<int>(address & 0xff));
    return text;
}

// One discovery run: the state of the tests between rounds.
class DiscoveryRun final {
  public:
    // Both sockets are borrowed from Discover and must outlive the run; source_port is kept only
    // to compare with the mapped port.
    DiscoveryRun(const sockaddr_in& server, UdpSocket& primary, UdpSocket& secondary,
                 int source_port)
        : server_(server), primary_(primary), secondary_(secondary), source_port_(source_port) {}

    // False when waiting for answers failed.
    bool Run();
    NatDiscovery Finish();

  private:
    void SendUnanswered();
    void Send(UdpSocket& socket, const sockaddr_in& to, TestId id, std::uint32_t change_flags);
    void Receive(UdpSocket& socket);
    void Take(const StunMessage& answer);

    const sockaddr_in server_;
    UdpSocket& primary_;    // port P
    UdpSocket& secondary_;  // port P + 1
    const int source_port_;

    // Each flag stays set once true; SendUnanswered consults them so that each round resends only
    // the tests still open.
    bool test1_answered_ = false;
    bool test2_answered_ = false;
    bool test3_answered_ = false;
    bool test1_changed_answered_ = false;
    bool hairpin_ = false;
    bool preserve_port_ = false;  // found, kept for diagnosis
    // Starts true so that without a changed-address answer (no changed address reported, or no
    // reply) the result is not symmetric.
    bool mapped_address_same_ = true;
    StunAddress mapped_;
    // Zero until test 1's answer carries a changed address; while it is zero the changed-address
    // test is not sent.
    std::uint32_t changed_ip_ = 0;
    // Counts empty waits; reset when test 1 first answers so the tests that depend on it get a
    // full set of rounds.
    int rounds_ = 0;
};

bool DiscoveryRun::Run() {
    // The deadline caps the whole loop, because answers make select return before its timeout and
    // the reset of rounds_ can keep the silent-round limit from being reached.
    const Clock::time_point give_up = Clock::now() + kRunLimit;
    bool first_pass = true;
    while (Clock::now() < give_up) {
        fd_set ready;
        FD_ZERO(&ready);
        FD_SET(primary_.fd(), &ready);
        FD_SET(secondary_.fd(), &ready);
        timeval wait{};
        // The first select uses a zero timeout, so the first round of requests goes out at once
        // instead of after 150 ms.
        if (!first_pass) {
            wait.tv_usec = std::chrono::microseconds(kAnswerWait).count();
        }
        first_pass = false;
        // The set is rebuilt each pass because select overwrites it with only the ready
        // descriptors.
        const int count =
            ::select(std::max(primary_.fd(), secondary_.fd()) + 1, &ready, nullptr, nullptr, &wait);
        if (count < 0) {
            // A signal interrupting the wait is not a failure; the loop retries with a fresh set
            // and timeout.
            if (errno == EINTR) {
                continue;
            }
            Diagnose("waiting for answers failed");
            return false;
        }
        // A wait with no datagram counts as a round: everything unanswered is resent, or the run
        // stops once past the round limit.
        if (count == 0) {
            if (rounds_ > kMaxSilentRounds) {
                return true;
            }
            ++rounds_;
            SendUnanswered();
            continue;
        }
        // Both sockets are read if both are ready; at most one datagram is taken from each per
        // pass.
        if (FD_ISSET(primary_.fd(), &ready)) {
            Receive(primary_);
        }
        if (FD_ISSET(secondary_.fd(), &ready)) {
            Receive(secondary_);
        }
    }
    std::fprintf(stderr, "stun: answers kept arriving; discovery stopped after %lld s\n",
                 static_cast<long long>(kRunLimit.count()));
    return true;
}

// Test 1 goes from the primary socket; the changed-address and hairpin tests need test 1's answer
// first; tests 2 and 3 go from the secondary socket, asking the server to answer from a changed IP
// or a changed port.
void DiscoveryRun::SendUnanswered() {
    if (!test1_answered_) {
        Send(primary_, server_, kTest1, kStunChangeNone);
    }
    if (test1_answered_ && !test1_changed_answered_ && changed_ip_ != 0) {
        Send(primary_, Endpoint(changed_ip_, ntohs(server_.sin_port)), kTest1Changed,
             kStunChangeNone);
    }
    if (!test2_answered_) {
        Send(secondary_, server_, kTest2, kStunChangeIp);
    }
    if (!test3_answered_) {
        Send(secondary_, server_, kTest3, kStunChangePort);
    }
    // The hairpin test sends to this computer's own mapped address; if the NAT loops it back, the
    // request itself arrives on the primary socket and Take sees its test byte.
    if (test1_answered_ && !hairpin_ && mapped_.address != 0) {
        Send(primary_, Endpoint(mapped_.address, mapped_.port), kTestHairpin, kStunChangeNone);
    }
}

// Each request gets a fresh random transaction ID; the 10 ms pause after every send, failed or
// not, spaces out the requests of a round.
void DiscoveryRun::Send(UdpSocket& socket, const sockaddr_in& to, TestId id,
                        std::uint32_t change_flags) {
    const std::vector<std::uint8_t> request = MakeStunBindingRequest(id, change_flags);
    if (::sendto(socket.fd(), request.data(), request.size(), 0,
                 reinterpret_cast<const sockaddr*>(&to), sizeof to) < 0) {
        std::fprintf(stderr, "stun: sending test %d failed: %s\n", id, std::strerror(errno));
    }
    std::this_thread::sleep_for(kSendPause);
}

void DiscoveryRun::Receive(UdpSocket& socket) {
    std::uint8_t datagram[kReceiveSize];
    const ssize_t size = ::recv(socket.fd(), datagram, sizeof datagram, 0);
    if (size < 0) {
        // An ICMP error from an earlier send surfaces here; it is no answer.
        Diagnose("receiving an answer failed");
        return;
    }
    StunMessage answer;
    std::string error;
    if (!ParseStunMessage(datagram, static_cast<std::size_t>(size), &answer, &error)) {
        std::fprintf(stderr, "stun: invalid answer: %s\n", error.c_str());
    }
    // An invalid message with a complete header still counts as an answer, since its transaction
    // ID names the test; fields read before the failing check are kept.
    if (answer.has_header) {
        Take(answer);
    }
}

// Only the first answer to test 1 and to the changed-address test is used, so retransmitted
// answers cannot change the mapped address later; for the other tests any answer just sets the
// flag.
void DiscoveryRun::Take(const StunMessage& answer) {
    switch (answer.transaction_id[0]) {
        case kTest1:
            if (!test1_answered_) {
                mapped_ = answer.mapped_address;
                // Local port 23616 mapped to 23616 means the NAT kept the port.
                preserve_port_ = mapped_.port == source_port_;
                changed_ip_ = answer.changed_address.address;
                rounds_ = 0;
                test1_answered_ = true;
            }
            break;
        case kTest2:
            test2_answered_ = true;
            break;
        case kTest3:
            test3_answered_ = true;
            break;
        case kTest1Changed:
            if (!test1_changed_answered_) {
                // A different mapped address or port when the request went to the server's other
                // IP means the mapping depends on the destination.
                mapped_address_same_ = answer.mapped_address == mapped_;
                test1_changed_answered_ = true;
            }
            break;
        case kTestHairpin:
            hairpin_ = true;
            break;
        // Datagrams whose first transaction-ID byte is no test number are ignored.
        default:
            break;
    }
}

NatDiscovery DiscoveryRun::Finish() {
    // Only an address this computer owns can be bound: then no NAT stands in between.
    UdpSocket trial;
    // With no answer to test 1 the address is 0, which binds as the any-address and succeeds;
    // ClassifyNat then reports UDP blocked before it looks at behind_nat.
    const bool owns_mapped_address = trial.Bind(mapped_.address, 0);
    NatTestFindings findings;
    findings.test1_answered = test1_answered_;
    findings.test2_answered = test2_answered_;
    findings.test3_answered = test3_answered_;
    findings.mapped_address_same = mapped_address_same_;
    findings.behind_nat = !owns_mapped_address;
    NatDiscovery discovery;
    discovery.result = ClassifyNat(findings);
    discovery.mapped_address = DottedText(mapped_.address);
    discovery.mapped_port = mapped_.port;
    std::fprintf(stderr, "stun: result %d mapped %s:%d hairpin %d preserve-port %d\n",
                 discovery.result, discovery.mapped_address.c_str(), discovery.mapped_port,
                 hairpin_ ? 1 : 0, preserve_port_ ? 1 : 0);
    return discovery;
}

}  // namespace

// Test 1 answered, behind a NAT, same mapped address, test 2 unanswered and test 3 answered gives
// kNatRestrictedCone; without test 3 it gives kNatPortRestrictedCone. Not behind a NAT, test 2
// decides between open internet and symmetric firewall.
int ClassifyNat(const NatTestFindings& findings) {
    if (!findings.test1_answered) {
        return kNatUdpBlocked;
    }
    if (!findings.behind_nat) {
        return findings.test2_answered ? kNatOpenInternet : kNatSymmetricFirewall;
    }
    if (!findings.mapped_address_same) {
        return kNatSymmetric;
    }
    if (findings.test2_answered) {
        return kNatFullCone;
    }
    return findings.test3_answered ? kNatRestrictedCone : kNatPortRestrictedCone;
}

int NatTypeFromResult(int result) {
    switch (result) {
        case kNatOpenInternet:
            return 0;
        case kNatFullCone:
            return 1;
        case kNatRestrictedCone:
            return 2;
        case kNatPortRestrictedCone:
            return 3;
        case kNatSymmetric:
        case kNatSymmetricFirewall:
            return 4;
        default:
            return kNatTypeUnknown;
    }
}

NatDiscovery Discover(std::string_view server, int default_port, int source_port) {
    NatDiscovery failed;
    sockaddr_in server_address{};
    if (!ResolveStunServer(server, default_port, &server_address)) {
        failed.result = kNatUdpBlocked;
        return failed;
    }
    if (source_port == 0) {
        source_port = kRandomPortBase + static_cast<int>(StunRandom32() % kRandomPortSpan);
    }
    // The secondary socket takes source_port + 1, so the primary port can be at most 65534.
    if (source_port < 0 || source_port + 1 > 65535) {
        std::fprintf(stderr, "stun: source port %d leaves no room for the second socket\n",
                     source_port);
        return failed;
    }
    UdpSocket primary;
    UdpSocket secondary;
    // Both sockets bind to all local addresses; if either bind fails the run does not start, and
    // the sockets close when Discover returns.
    if (!primary.Bind(INADDR_ANY, source_port) || !secondary.Bind(INADDR_ANY, source_port + 1)) {
        Diagnose("cannot open the test sockets");
        return failed;
    }
    DiscoveryRun run(server_address, primary, secondary, source_port);
    if (!run.Run()) {
        return failed;
    }
    return run.Finish();
}

}  // namespace orvane::sip
