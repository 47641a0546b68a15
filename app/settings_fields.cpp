/*
 * Flattens ClientSettings into ordered name/text pairs for display. Numbers become decimal text,
 * lists are joined with a separator chosen per field, tunnel servers become host:port, and the PIN
 * and credential flag become markers. DescribeSettings is the only entry point; the helpers in the
 * anonymous namespace serve it.
 */
#include "app/settings_fields.h"

namespace orvane::app {
namespace {

// Puts the separator only between items, so {5060, 5062} with "," gives "5060,5062", and an empty
// container gives "".
template <typename Container>
std::string joined(const Container& items, const char* separator) {
    std::string out;
    for (const auto& item : items) {
        if (!out.empty()) {
            out += separator;
        }
        // Chosen at compile time for each element type: arithmetic elements go through
        // std::to_string, and any other element must append to a std::string directly.
        if constexpr (std::is_arithmetic_v<std::decay_t<decltype(item)>>) {
            out += std::to_string(item);
        } else {
            out += item;
        }
    }
    return out;
}

// An empty host with port 0 gives ":0".
std::string server(const TunnelServer& t) {
    return t.host + ":" + std::to_string(t.port);
}

}  // namespace

std::vector<std::pair<std::string, std::string>> DescribeSettings(const ClientSettings& s) {
    // Every int32_t field goes through this lambda, so negative values keep their minus sign.
    const auto n = [](int32_t v) { return std::to_string(v); };
    // Pairs keep this listing order, and the names are the code's field names rather than the
    // value names LoadSettings reads, for example sipProxy rather than SIPProxy.
    return {
        {"userId", s.userId},
        {"pin", s.pin.empty() ? "" : "(set)"},
        {"sipProxyAddress", s.sipProxyAddress},
        {"audioDevice", s.audioDevice},
        {"vpnDestIp", s.vpnDestIp},
        {"builtInRingTones", joined(s.builtInRingTones, ",")},
        {"downloadedRingTones", joined(s.downloadedRingTones, ",")},
        {"sipProxy", n(s.sipProxy)},
        {"codec", n(s.codec)},
        {"ptime", n(s.ptime)},
        {"bandwidth", n(s.bandwidth)},
        {"ptimeLow", n(s.ptimeLow)},
        {"jbLow", n(s.jbLow)},
        {"ptimeMedium", n(s.ptimeMedium)},
        {"jbMedium", n(s.jbMedium)},
        {"ptimeHigh", n(s.ptimeHigh)},
        {"jbHigh", n(s.jbHigh)},
        {"jitterBuffer", n(s.jitterBuffer)},
        {"sipProxyPort", n(s.sipProxyPort)},
        {"localPort", n(s.localPort)},
        {"rtpPortLow", n(s.rtpPortLow)},
        {"rtpPortHigh", n(s.rtpPortHigh)},
        {"md", n(s.md)},
        {"xmlLoginMode", n(s.xmlLoginMode)},
        {"nocTestMode", n(s.nocTestMode)},
        {"chkBox", n(s.chkBox)},
        {"audioDevIndex", n(s.audioDevIndex)},
        {"vpnActivated", n(s.vpnActivated)},
        {"lineUp", n(s.lineUp)},
        {"isOnlySelectedCodec", n(s.isOnlySelectedCodec)},
        {"vpnPort", n(s.vpnPort)},
        {"vpnType", n(s.vpnType)},
        {"vpnEncoding1", joined(s.vpnEncoding1, ":")},
        {"vpnServer1", server(s.vpnServer1)},
        {"vpnEncoding2", joined(s.vpnEncoding2, ":")},
        {"vpnServer2", server(s.vpnServer2)},
        {"p1", n(s.p1)},
        {"p2", n(s.p2)},
        {"p3", n(s.p3)},
        {"vpnDestPort", n(s.vpnDestPort)},
        {"rt", n(s.rt)},
        {"stunServerHost", s.stunServerHost},
        {"stunServerPort", n(s.stunServerPort)},
        {"dialerSettings", joined(s.dialerSettings, ";")},
        {"showLoginOnly", n(s.showLoginOnly)},
        {"selectionSipProxyPort", joined(s.selectionSipProxyPort, ",")},
        {"credentialsStored", s.credentialsStored ? "1" : "0"},
    };
}

}  // namespace orvane::app
