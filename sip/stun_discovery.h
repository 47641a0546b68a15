#pragma once
// NAT discovery: the classic STUN binding tests (RFC 3489) sent from the port that a call's RTP
// will use. Runs synchronously; a run with no answer at all takes about 1.2 seconds.

#include <string>
#include <string_view>

namespace orvane::sip {

// Results of a discovery run.
enum NatDiscoveryResult : int {
    kNatFailure = 1,
    kNatOpenInternet = 2,
    kNatUdpBlocked = 3,
    kNatFullCone = 4,
    kNatRestrictedCone = 5,
    kNatPortRestrictedCone = 6,
    kNatSymmetric = 7,
    kNatSymmetricFirewall = 8,
};

// The NAT type value sent in the REGISTER Contact parameter "nat=" when discovery is off or
// found nothing usable.
inline constexpr int kNatTypeUnknown = 5;

struct NatDiscovery {
    int result = kNatFailure;
    std::string mapped_address = "0.0.0.0";  // "%d.%d.%d.%d"
    int mapped_port = 0;
};

inline constexpr int kDefaultStunPort = 3478;

// Runs the tests against server ("host" or "host:port") from source_port and source_port + 1;
// a source port of 0 picks a random one from 16384 to 32767. Diagnostics go to standard error.
NatDiscovery Discover(std::string_view server, int default_port, int source_port);

// The "nat=" value of a result: 2 → 0, 4 → 1, 5 → 2, 6 → 3, 7 and 8 → 4, anything else → 5.
int NatTypeFromResult(int result);

// The classification once the tests are over.
struct NatTestFindings {
    bool test1_answered = false;
    bool test2_answered = false;
    bool test3_answered = false;
    bool mapped_address_same = true;
    bool behind_nat = true;
};
int ClassifyNat(const NatTestFindings& findings);

}  // namespace orvane::sip
