/*
 * Runs one STUN discovery toward the host given on the command line and prints the result code,
 * the NAT type derived from it, and the mapped address and port. It accepts only two shapes: HOST
 * alone, or HOST followed by --source-port P.
 */
#include <charconv>
#include <cstdio>
#include <string>

#include "console/one_shot_commands.h"
#include "sip/stun_discovery.h"

namespace orvane::console {
namespace {

bool ParsePort(const std::string& text, int* port) {
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, *port);
    // The whole text must be the number. "5060x", an empty string and 65535 are rejected; 0
    // passes, so the range 0..65534 matches the usage message.
    return !text.empty() && error == std::errc() && stop == end && *port >= 0 && *port < 65535;
}

}  // namespace

int runNatTest(const Arguments& args) {
    if (args.empty() || args.front().empty() || args.front().starts_with("--")) {
        return usageError("--nat-test needs HOST[:PORT]");
    }
    int source_port = 0;
    if (args.size() == 3 && args[1] == "--source-port") {
        if (!ParsePort(args[2], &source_port)) {
            return usageError("--source-port needs a port from 0 to 65534");
        }
    } else if (args.size() != 1) {
        return usageError("usage: --nat-test HOST[:PORT] [--source-port P]");
    }
    const sip::NatDiscovery discovery =
        sip::Discover(args.front(), sip::kDefaultStunPort, source_port);
    std::printf("result=%d nattype=%d mapped=%s:%d\n", discovery.result,
                sip::NatTypeFromResult(discovery.result), discovery.mapped_address.c_str(),
                discovery.mapped_port);
    return 0;
}

}  // namespace orvane::console
