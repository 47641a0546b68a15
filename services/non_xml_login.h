#pragma once
// The login without the XML service: the stored credentials are the account, and the tunnel is
// provisioned from the profile and the registry.

#include <functional>
#include <optional>
#include <string>

#include "app/branding_profile.h"
#include "app/client_settings.h"
#include "services/login_session.h"

namespace orvane::services {

// The tunnel host used when the profile names none, and the address used when no name resolves.
inline constexpr const char* kBuiltInTunnelHost = "tunnel.orvane.invalid";
inline constexpr const char* kFallbackTunnelAddress = "192.0.2.1";

// Resolves a host name to a dotted IPv4 address ("%d.%d.%d.%d"); nothing when it cannot.
using Ipv4Resolver = std::function<std::optional<std::string>(const std::string& host)>;
std::optional<std::string> ResolveIpv4(const std::string& host);

// Copies the stored user ID and PIN into the session and provisions tunnel server 1, its
// encoding (P1, P2, P3), type 1 and tunnel profile 1.
void ProvisionNonXmlLogin(const app::BrandingProfile& profile, app::ClientSettings& settings,
                          LoginSession& session, const Ipv4Resolver& resolve = ResolveIpv4);

}  // namespace orvane::services
