/*
 * Turns a "host" or "host:port" string into an IPv4 socket address. The text is split at the first
 * colon and the port is checked against 1024 to 65534. The host is then either converted as a
 * dotted address or resolved by name.
 */
#include "sip/stun_server.h"

#include <arpa/inet.h>
#include <netdb.h>

#include <cctype>
#include <charconv>
#include <cstdio>
#include <string>

namespace orvane::sip {
namespace {

constexpr int kLowestPort = 1024;
constexpr int kHighestPort = 65534;

// Falls back to default_port for empty text, a non-number or trailing characters such as "3479x";
// a negative number such as "-5" is returned and then fails the range check.
int PortOf(std::string_view text, int default_port) {
    int port = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, port);
    if (text.empty() || error != std::errc() || stop != end) {
        return default_port;
    }
    return port;
}

// Takes the address of the first IPv4 result.
bool LookUp(const std::string& host, in_addr* address) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    const int error = getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (error != 0 || found == nullptr) {
        std::fprintf(stderr, "stun: cannot resolve %s: %s\n", host.c_str(), gai_strerror(error));
        return false;
    }
    *address = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
    freeaddrinfo(found);
    return true;
}

}  // namespace

bool ResolveStunServer(std::string_view server, int default_port, sockaddr_in* address) {
    const std::size_t colon = server.find(':');
    const std::string host(server.substr(0, colon));
    // With no colon the whole string is the host, and default_port is used as it is, so it is
    // range-checked too.
    const int port = colon == std::string_view::npos
                         ? default_port
                         : PortOf(server.substr(colon + 1), default_port);
    if (host.empty() || port < kLowestPort || port > kHighestPort) {
        std::fprintf(stderr, "stun: no usable server in \"%.*s\" (port %d)\n",
                     static_cast<int>(server.size()), server.data(), port);
        return false;
    }
    *address = sockaddr_in{};
    address->sin_family = AF_INET;
    address->sin_port = htons(static_cast<std::uint16_t>(port));
    if (std::isdigit(static_cast<unsigned char>(host.front()))) {
        if (inet_pton(AF_INET, host.c_str(), &address->sin_addr) != 1) {
            std::fprintf(stderr, "stun: %s is not a dotted address\n", host.c_str());
            return false;
        }
        return true;
    }
    return LookUp(host, &address->sin_addr);
}

}  // namespace orvane::sip
