/*
 * Provisions a login without the XML service: the stored credentials become the session account,
 * and tunnel server 1 gets a resolved address, the settings' port and encoding, type 1 and tunnel
 * profile 1.
 */
#include "services/non_xml_login.h"

#include <cstdio>

namespace orvane::services {

void ProvisionNonXmlLogin(const app::BrandingProfile& profile, app::ClientSettings& settings,
                          LoginSession& session, const Ipv4Resolver& resolve) {
    session.accountUser = settings.userId;
    session.accountPin = settings.pin;

    std::string host = profile.vpnIpDomain;
    // The settings' destination IP overrides the profile domain only in NOC test mode; an empty
    // host still falls back to the built-in one.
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
