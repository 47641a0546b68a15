/*
 * Runs STUN discovery when it is enabled and turns its outcome into the address and port a call
 * announces. Without a usable finding, it falls back to the local host text and the local port.
 */
#include "sip/nat_finding.h"

#include "sip/local_host.h"

namespace orvane::sip {

NatFinding FindNat(const StunSettings& settings, int rtp_port) {
    NatFinding finding;
    if (!settings.enabled) {
        // When disabled, the default finding is returned: kNatTypeUnknown, no mapped address, and
        // port 0.
        return finding;
    }
    const NatDiscovery discovery = Discover(settings.server, settings.port, rtp_port);
    finding.nat_type = NatTypeFromResult(discovery.result);
    finding.mapped_address = discovery.mapped_address;
    finding.mapped_port = discovery.mapped_port;
    return finding;
}

RtpEndpoint AnnouncedRtpEndpoint(const NatFinding& finding, int local_rtp_port) {
    // Either an unknown type or an empty mapped address causes the fallback, so a known type
    // without an address still announces the local host and port.
    if (finding.nat_type == kNatTypeUnknown || finding.mapped_address.empty()) {
        return {LOCAL_HOST_TEXT, local_rtp_port};
    }
    return {finding.mapped_address, finding.mapped_port};
}

}  // namespace orvane::sip
