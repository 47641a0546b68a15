#pragma once
// ClientSettings: the in-memory settings record, filled from the registry at start and by the
// login answer, read by nearly every part of the program.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace orvane::app {

struct TunnelServer {
    std::string host;
    int32_t port = 0;
};

// Positions of the login's dialer settings.
enum DialerSetting : size_t {
    kCallCostMode = 0,
    kMainDisplayMode = 1,
    kAudioCheck = 2,
    kSipClientOption = 3,
    kBalanceUpdate = 4,
    kCallLogColumn1 = 5,  // 5 to 12: call-log columns 1 to 8 shown (non-zero) or hidden
    kCallLogColumnOrder = 13,
    kCallLogDurationFormat = 14,
    kDialerSettingCount = 15,
};

struct ClientSettings {
    std::string userId;
    std::string pin;
    std::string sipProxyAddress;  // dotted IPv4
    std::string audioDevice;
    std::string vpnDestIp;  // test tunnel destination
    std::vector<std::string> builtInRingTones;
    std::vector<std::string> downloadedRingTones;

    int32_t sipProxy = 0;
    int32_t codec = 0;
    int32_t ptime = 0;  // current packet time
    int32_t bandwidth = 1;
    int32_t ptimeLow = 0;
    int32_t jbLow = 0;
    int32_t ptimeMedium = 0;
    int32_t jbMedium = 0;
    int32_t ptimeHigh = 0;
    int32_t jbHigh = 0;
    int32_t jitterBuffer = 0;  // current jitter-buffer size
    int32_t sipProxyPort = 0;
    int32_t localPort = 0;
    int32_t rtpPortLow = 0;
    int32_t rtpPortHigh = 0;
    int32_t md = 0;
    int32_t xmlLoginMode = 0;
    int32_t nocTestMode = 0;
    int32_t chkBox = 0;
    int32_t audioDevIndex = 0;
    int32_t vpnActivated = 0;
    int32_t lineUp = 0;  // the main window's line-up flag
    int32_t isOnlySelectedCodec = 0;
    int32_t vpnPort = 0;
    int32_t vpnType = 0;
    std::array<int32_t, 3> vpnEncoding1{};
    TunnelServer vpnServer1;
    std::array<int32_t, 3> vpnEncoding2{};
    TunnelServer vpnServer2;
    int32_t p1 = 1;
    int32_t p2 = 1;
    int32_t p3 = 0;
    int32_t vpnDestPort = 9050;
    int32_t rt = 0;
    std::string stunServerHost;
    int32_t stunServerPort = 0;
    std::array<int32_t, kDialerSettingCount> dialerSettings{};
    int32_t showLoginOnly = 0;
    std::array<int32_t, 3> selectionSipProxyPort{};
    bool credentialsStored = false;
};

}  // namespace orvane::app
