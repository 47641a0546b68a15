/*
 * Checks the settings dialog's port values and keeps the codec choice consistent with the
 * bandwidth. ValidatePorts tests in a fixed order and returns the first failure, with the text
 * key, the field to focus and the page to show. It also corrects an out-of-range local port in
 * place. The codec helpers share one choice list: two codecs, and a third at high bandwidth.
 */
#include "ui/core/settings_checks.h"

namespace orvane::ui {
namespace {

constexpr long long kMaxPort = 65535;
constexpr int kHighBandwidth = 2;

PortCheck Fail(const char* key, PortField focus, int page = kPageStay) {
    return {false, key, focus, page};
}

bool InPortRange(long long port) {
    return port >= 1 && port <= kMaxPort;
}

}  // namespace

PortCheck ValidatePorts(PortValues& p) {
    // Zero checks come first and each sends the user to its page.
    if (p.sipProxyPort == 0) {
        return Fail("IDS_SIP_PROXY_PORT_ZERO", PortField::kSipProxyPort, kPageProxy);
    }
    if (p.localPort == 0) {
        return Fail("IDS_LOCAL_PORT_ZERO", PortField::kLocalPort, kPageProxy);
    }
    if (p.tunnelOn && p.localPort == p.tunnelPort) {
        return Fail("IDS_LOCAL_PORT_VPN", PortField::kLocalPort);
    }
    if (p.rtpLow == 0) {
        return Fail("IDS_RTP_PORT_LOW_ZERO", PortField::kRtpLow, kPageBandwidth);
    }
    if (p.rtpHigh == 0) {
        return Fail("IDS_RTP_PORT_HIGH_ZERO", PortField::kRtpHigh, kPageBandwidth);
    }
    if (p.rtpLow >= p.rtpHigh) {
        return Fail("IDS_RTP_PORT_RANGE", PortField::kRtpHigh, kPageBandwidth);
    }
    // This overlap check uses the local port as entered, before its correction below.
    if (p.rtpLow <= p.localPort && p.localPort <= p.rtpHigh) {
        return Fail("IDS_PORTS_RANGE", PortField::kLocalPort, kPageBandwidth);
    }
    if (!InPortRange(p.sipProxyPort)) {
        return Fail("IDS_SIP_PROXY_PORT_ZERO", PortField::kSipProxyPort);
    }
    // An oversized local port is moved just below the RTP range. For example, an RTP low of 10000
    // gives 9998; a negative port becomes 6060.
    if (p.localPort > kMaxPort) {
        p.localPort = p.rtpLow - 2;
    } else if (p.localPort < 1) {
        p.localPort = 6060;
    }
    // The tunnel port is only checked when the tunnel is on.
    if (!p.tunnelOn) {
        return {};
    }
    if (!InPortRange(p.tunnelPort)) {
        return Fail("IDS_VPN_PORT_ZERO", PortField::kTunnelPort);
    }
    if (p.localPort == p.tunnelPort) {
        return Fail("IDS_LOCAL_PORT_VPN", PortField::kTunnelPort);
    }
    return {};
}

std::vector<std::string> CodecChoices(int bandwidth) {
    std::vector<std::string> codecs = {"G723", "G729"};
    // Only the high bandwidth setting adds the third codec.
    if (bandwidth == kHighBandwidth) {
        codecs.push_back("G711");
    }
    return codecs;
}

// Any bandwidth change resets the selection to the first codec.
int CodecAfterBandwidthChange(int old_bandwidth, int new_bandwidth, int codec) {
    return old_bandwidth == new_bandwidth ? codec : 0;
}

// A stored position outside the current list falls back to 0. For example, position 2 at low
// bandwidth, where there are two choices, gives 0.
int CodecPosition(int stored, int bandwidth) {
    const int count = static_cast<int>(CodecChoices(bandwidth).size());
    return stored >= 0 && stored < count ? stored : 0;
}

}  // namespace orvane::ui
