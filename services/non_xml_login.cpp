#include "services/non_xml_login.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdio>

namespace orvane::services {

std::optional<std::string> ResolveIpv4(const std::string& host) {
    if (host.empty()) {
        return std::nullopt;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) {
        return std::nullopt;
    }
    const auto* address = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    const auto* b = reinterpret_cast<const unsigned char*>(&address->sin_addr.s_addr);
    char text[32];
    std::snprintf(text, sizeof text, "%d.%d.%d.%d", b[0], b[1], b[2], b[3]);
    ::freeaddrinfo(found);
    return std::string(text);
}

void ProvisionNonXmlLogin(const app::BrandingProfile& profile, app::ClientSettings& settings,
                          LoginSession& session, const Ipv4Resolver& resolve) {
    session.accountUser = settings.userId;
    session.accountPin = settings.pin;

    std::string host = profile.vpnIpDomain;
    if (settings.nocTestMode != 0 && !settings.vpnDestIp.empty()) {
        host = settings.vpnDestIp;
    }
    if (host.empty()) {
        host = kBuiltInTunnelHost;
    }
    settings.vpnServer1.host = resolve(host).value_or(kFallbackTunnelAddress);
    settings.vpnServer1.port = settings.vpnDestPort;
    settings.vpnEncoding1 = {settings.p1, settings.p2, settings.p3};
    settings.vpnType = 1;
    session.tunnelProfile = 1;
}

}  // namespace orvane::services
