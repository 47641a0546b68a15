#pragma once
// What the SIP engine keeps from NAT discovery: the "nat=" value for REGISTER and the address
// and port that go into the SDP of a call.

#include <string>

#include "sip/stun_discovery.h"

namespace orvane::sip {

struct StunSettings {
    bool enabled = false;
    std::string server;  // "host" or "host:port"
    int port = kDefaultStunPort;
};

struct NatFinding {
    int nat_type = kNatTypeUnknown;
    std::string mapped_address;
    int mapped_port = 0;
};

// Runs discovery from rtp_port when it is enabled; switched off, the NAT type is 5.
NatFinding FindNat(const StunSettings& settings, int rtp_port);

// The RTP address and port a call announces: the mapped ones, or the local host text and the
// local port when the NAT type is 5 (discovery off or without a usable answer).
struct RtpEndpoint {
    std::string address;
    int port = 0;
};
RtpEndpoint AnnouncedRtpEndpoint(const NatFinding& finding, int local_rtp_port);

}  // namespace orvane::sip
