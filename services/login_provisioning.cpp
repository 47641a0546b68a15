/*
 * Turns elements of the login answer into client settings. ApplyTunnelElements reads the tunnel
 * elements in a fixed order. It uses ApplyServer for each "host:port" and ParseEncodingSet for the
 * encodings of each server that parsed. The other functions each take one element's text. Numbers
 * go through TextToInt, and the limits below cut texts rather than refuse them.
 */
#include "services/login_provisioning.h"

#include "services/number_text.h"

namespace orvane::services {
namespace {

constexpr size_t kTunnelElementCapacity = kShortElementCapacity;
constexpr size_t kEncodingItemChars = 15;
constexpr size_t kDidItemChars = 99;
constexpr size_t kStunHostChars = 999;

// "host:port" into a server; false (server cleared) without the element or its ":".
bool ApplyServer(const std::optional<std::string>& text, app::TunnelServer& server) {
    // Everything after the first colon is the port text, so "a:b:c" gives host "a" and port text
    // "b:c".
    const size_t colon = text ? text->find(':') : std::string::npos;
    if (colon == std::string::npos) {
        server = {};
        return false;
    }
    server.host = text->substr(0, colon);
    server.port = TextToInt(std::string_view(*text).substr(colon + 1));
    return true;
}

}  // namespace

// Example: "3:7" gives {3, 7, 0}. The first pass reads "3"; the second finds no colon, reads "7"
// and stops. Items past the third are ignored. After a trailing colon, as in "3:", the next item
// is read from an empty text.
std::array<int32_t, 3> ParseEncodingSet(const std::string& text) {
    std::array<int32_t, 3> values{};
    size_t start = 0;
    for (size_t i = 0; i < values.size() && start <= text.size(); ++i) {
        const size_t colon = text.find(':', start);
        const size_t length = colon == std::string::npos ? std::string::npos : colon - start;
        values[i] =
            TextToInt(std::string_view(text).substr(start, length).substr(0, kEncodingItemChars));
        if (colon == std::string::npos) {
            break;
        }
        start = colon + 1;
    }
    return values;
}

int32_t ApplyTunnelElements(const XmlStream& response, app::ClientSettings& settings) {
    const auto flag = response.Element("VPNFlag", kTunnelElementCapacity);
    // Without VPNFlag only the activation is cleared; the type and servers keep their earlier
    // values.
    if (!flag) {
        settings.vpnActivated = 0;
        return 0;
    }
    const int32_t profile = TextToInt(*flag);
    if (profile == 0) {
        settings.vpnActivated = 0;
        settings.vpnType = 0;
        settings.vpnServer1 = {};
        settings.vpnServer2 = {};
        return profile;
    }
    // Only profile 2 switches the tunnel on; any other non-zero profile leaves vpnActivated as it
    // was.
    if (profile == 2) {
        settings.vpnActivated = 1;
    }
    const auto type = response.Element("VPNType", kTunnelElementCapacity);
    // A missing VPNType deactivates the tunnel but keeps the type and servers already stored.
    if (!type) {
        settings.vpnActivated = 0;
        return profile;
    }
    settings.vpnType = TextToInt(*type);

    const bool server1 =
        ApplyServer(response.Element("VPNData", kTunnelElementCapacity), settings.vpnServer1);
    // An encoding set is replaced only when its server parsed; otherwise the old set stays.
    if (server1) {
        settings.vpnEncoding1 = ParseEncodingSet(
            response.Element("Encoding_SET1", kTunnelElementCapacity).value_or(""));
    }
    const bool server2 =
        ApplyServer(response.Element("VPN_Server2", kTunnelElementCapacity), settings.vpnServer2);
    if (server2) {
        settings.vpnEncoding2 = ParseEncodingSet(
            response.Element("Encoding_SET2", kTunnelElementCapacity).value_or(""));
    } else if (!server1) {
        settings.vpnActivated = 0;
        settings.vpnType = 0;
    }
    return profile;
}

// Only items terminated by ";" are stored, so text after the last ";" is ignored. Positions past
// the array are counted but not stored. Items are stored in text order, so a later item at the
// display mode's position overwrites the 8 set for a call-cost mode of 5 or 6.
bool ApplyDialerSettings(const std::string& text, app::ClientSettings& settings) {
    auto& values = settings.dialerSettings;
    values[app::kCallCostMode] = 1;
    values[app::kMainDisplayMode] = 1;
    values[app::kAudioCheck] = 1;
    values[app::kSipClientOption] = 0;
    size_t position = 0;
    size_t start = 0;
    for (size_t semicolon = text.find(';'); semicolon != std::string::npos;
         semicolon = text.find(';', start)) {
        if (position < values.size()) {
            const int32_t value =
                TextToInt(std::string_view(text).substr(start, semicolon - start));
            values[position] = value;
            if (position == app::kCallCostMode && (value == 5 || value == 6)) {
                values[app::kMainDisplayMode] = 8;
            }
        }
        ++position;
        start = semicolon + 1;
    }
    return values[app::kCallCostMode] == 7;
}

// The host is cut to 999 characters. A text without ":", the empty text included, leaves host and
// port unchanged.
void ApplyStunData(const std::string& text, app::ClientSettings& settings) {
    const size_t colon = text.find(':');
    if (colon == std::string::npos) {
        return;
    }
    settings.stunServerHost = text.substr(0, std::min(colon, kStunHostChars));
    settings.stunServerPort = TextToInt(std::string_view(text).substr(colon + 1));
}

// "15551234;Office;x" gives "15551234" and "Office". Without ";" the whole text, cut to 99
// characters, is the number and the second item stays empty.
DidItems SplitDidString(const std::string& did_string) {
    DidItems items;
    const size_t first_end = did_string.find(';');
    items.number = did_string.substr(0, std::min(first_end, kDidItemChars));
    if (first_end != std::string::npos) {
        const size_t second_end = did_string.find(';', first_end + 1);
        const size_t length =
            second_end == std::string::npos ? std::string::npos : second_end - first_end - 1;
        items.second = did_string.substr(first_end + 1, length).substr(0, kDidItemChars);
    }
    return items;
}

}  // namespace orvane::services
