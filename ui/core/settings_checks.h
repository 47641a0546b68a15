#pragma once
// The settings dialog's rules without the window: port validation in its fixed order, and the
// codec list that follows the bandwidth.
#include <string>
#include <vector>

namespace orvane::ui {

// The settings dialog's pages.
enum SettingsPage : int {
    kPageStay = 0,  // the current page stays
    kPageAudio = 1,
    kPageBandwidth = 2,
    kPageProxy = 3,
    kPageRingTone = 4,
    kPageGeneral = 5,
};

enum class PortField { kNone, kSipProxyPort, kLocalPort, kRtpLow, kRtpHigh, kTunnelPort };

struct PortValues {
    long long sipProxyPort = 0;
    long long localPort = 0;
    long long rtpLow = 0;
    long long rtpHigh = 0;
    bool tunnelOn = false;
    long long tunnelPort = 0;
};

struct PortCheck {
    bool valid = true;
    std::string messageKey;  // language key of the message; empty when valid
    PortField focus = PortField::kNone;
    int page = kPageStay;
};

// Applies the rules in order; the first failing one is reported. A local port above 65535 (or
// below 1) is replaced in `ports` without a message.
PortCheck ValidatePorts(PortValues& ports);

// The codec list for a bandwidth position: G.711 is offered only with high bandwidth (2).
std::vector<std::string> CodecChoices(int bandwidth);
// The codec position after the bandwidth was chosen: any change selects the first codec.
int CodecAfterBandwidthChange(int old_bandwidth, int new_bandwidth, int codec);
// A stored codec outside the list selects the first.
int CodecPosition(int stored, int bandwidth);

}  // namespace orvane::ui
