/*
 * Walks the interactive-mode arguments left to right, filling PhoneOptions and stopping at the
 * first problem with its error text. Three flags stand alone, and every other name takes the next
 * argument as its value. A repeated option overwrites the earlier one.
 */
#include "console/phone_options.h"

#include <charconv>
#include <map>

namespace orvane::console {
namespace {

std::optional<int> Number(const std::string& text, int low, int high) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // The whole text must be a number inside [low, high]. With 1..65535, "80" passes, while "",
    // "80x", "+80" and "0" fail.
    if (text.empty() || error != std::errc() || stop != end || value < low || value > high) {
        return std::nullopt;
    }
    return value;
}

const std::map<std::string, int>& CodecNames() {
    static const std::map<std::string, int> names = {
        {"g723", 0}, {"g729", 1}, {"pcmu", 2}, {"pcma", 3}};
    return names;
}

}  // namespace

std::string ParsePhoneOptions(const std::vector<std::string>& args, PhoneOptions* options) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& name = args[i];
        if (name == "--auto-answer") {
            options->autoAnswer = true;
            continue;
        }
        if (name == "--echo") {
            options->echo = true;
            continue;
        }
        if (name == "--no-click-to-call") {
            options->clickToCall = false;
            continue;
        }
        if (i + 1 >= args.size()) {
            // This handles a trailing name without a value: "--codec" at the end reports that it
            // needs a value, while a bare word reports an unknown option.
            return name.starts_with("--") ? name + " needs a value" : "unknown option: " + name;
        }
        const std::string& value = args[++i];
        if (name == "--audio") {
            options->audio = value;
        } else if (name == "--profile") {
            options->profileFile = value;
        } else if (name == "--proxy") {
            const auto colon = value.find(':');
            // The text before the first colon is the host. "pbx" keeps the stored port, "pbx:5070"
            // sets 5070, and ":5070" fails as an empty host.
            options->proxyHost = value.substr(0, colon);
            if (colon != std::string::npos) {
                options->proxyPort = Number(value.substr(colon + 1), 1, 65535);
                if (!options->proxyPort) {
                    return "bad --proxy port: " + value;
                }
            }
            if (options->proxyHost->empty()) {
                return "--proxy needs HOST[:PORT]";
            }
        } else if (name == "--local-port") {
            options->localPort = Number(value, 1, 65535);
            if (!options->localPort) {
                return "bad --local-port: " + value;
            }
        } else if (name == "--tunnel-port") {
            options->tunnelPort = Number(value, 1, 65535);
            if (!options->tunnelPort) {
                return "bad --tunnel-port: " + value;
            }
        } else if (name == "--rtp-ports") {
            const auto dash = value.find('-');
            options->rtpLow = Number(value.substr(0, dash), 1024, 65534);
            // Both ends are required and HIGH must exceed LOW: "10000-20000" passes, while
            // "20000-10000" and "10000" fail.
            options->rtpHigh = dash == std::string::npos
                                   ? std::nullopt
                                   : Number(value.substr(dash + 1), 1026, 65535);
            if (!options->rtpLow || !options->rtpHigh || *options->rtpHigh <= *options->rtpLow) {
                return "bad --rtp-ports, want LOW-HIGH: " + value;
            }
        } else if (name == "--codec") {
            const auto found = CodecNames().find(value);
            if (found == CodecNames().end()) {
                return "bad --codec, want g723|g729|pcmu|pcma: " + value;
            }
            // Stores the codec's index, from g723 at 0 through pcma at 3, which MakeConfig looks
            // up in the codec table.
            options->codecIndex = found->second;
        } else if (name == "--stun") {
            options->stun = value;
        } else {
            return "unknown option: " + name;
        }
    }
    return {};
}

}  // namespace orvane::console
