#pragma once
// How the elements of the login answer provision the session: tunnel servers and encodings,
// dialer settings, STUN server and the inbound number.

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "app/client_settings.h"
#include "services/xml_stream.h"

namespace orvane::services {

// Applies VPNFlag, VPNType, VPNData, Encoding_SET1, VPN_Server2 and Encoding_SET2 to the
// settings; returns the tunnel profile (the VPNFlag number, 0 when missing).
int32_t ApplyTunnelElements(const XmlStream& response, app::ClientSettings& settings);

// Up to three ":"-separated integers (each item read from at most 15 characters); the others 0.
std::array<int32_t, 3> ParseEncodingSet(const std::string& text);

// Parses a DialerSettings text into the settings' positions after the presets (call-cost mode
// 1, display mode 1, audio check 1, position 3 is 0). Every item followed by ";" is stored by
// position; a call-cost mode of 5 or 6 sets the display mode to 8. Returns true when the
// call-cost mode is 7 (the second call timer is then reset).
bool ApplyDialerSettings(const std::string& text, app::ClientSettings& settings);

// "host:port" into the STUN server; nothing changes without ":".
void ApplyStunData(const std::string& text, app::ClientSettings& settings);

// The number and the second item of a DID_STRING ("15551234;Office"), each at most 99
// characters.
struct DidItems {
    std::string number;
    std::string second;
};
DidItems SplitDidString(const std::string& did_string);

}  // namespace orvane::services
