#pragma once
// The values the SIP engine is configured with when the phone service starts.

#include <string>

namespace orvane::sip {

struct TunnelServerAddress {
    std::string address;  // dotted IPv4
    int port = 0;
};

struct EngineConfig {
    std::string proxyHost;  // dotted IPv4
    std::string audioDeviceName;
    int proxyPort = 5060;
    int localSipPort = 5060;
    int rtpLowPort = 30000;
    int rtpHighPort = 60000;
    int codecPreferenceClass = 2;  // for incoming calls
    int relayPort = 0;
    TunnelServerAddress tunnelProfile1;
    TunnelServerAddress tunnelProfile2;
    bool binaryTunnelHeader = false;
    bool tunnel = false;
    std::string stunHost;
    int stunPort = 3478;
    int audioDeviceIndex = -1;  // -1 keeps the current voice engine
    bool stunEnabled = false;
    int ptime = 30;
    bool onlySelectedCodec = false;
};

}  // namespace orvane::sip
