#pragma once
// Options of interactive mode. They override the stored settings for this run only.

#include <optional>
#include <string>
#include <vector>

namespace orvane::console {

struct PhoneOptions {
    std::optional<std::string> audio;  // null | pulse[:DEVICE] | file:IN.wav[,OUT.wav]
    bool autoAnswer = false;
    bool echo = false;
    // Off: no click-to-call control port (127.0.0.1:65123), which the softphone on the same
    // machine needs for itself.
    bool clickToCall = true;
    std::optional<std::string> profileFile;
    std::optional<std::string> proxyHost;
    std::optional<int> proxyPort;
    std::optional<int> localPort;
    std::optional<int> tunnelPort;  // the tunnel relay's local port
    std::optional<int> rtpLow;
    std::optional<int> rtpHigh;
    std::optional<int> codecIndex;
    std::optional<std::string> stun;  // "off" or HOST[:PORT]
};

// Empty error text on success.
std::string ParsePhoneOptions(const std::vector<std::string>& args, PhoneOptions* options);

}  // namespace orvane::console
