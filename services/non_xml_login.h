#pragma once
// The login without the XML service: the stored credentials are the account, and the tunnel is
// provisioned from the profile and the registry.

#include <functional>
#include <optional>
#include <string>

#include "app/branding_profile.h"
#include "app/client_settings.h"
#include "platform/host_resolver.h"
#include "services/login_session.h"

namespace orvane::services {

// The tunnel host used when the profile names none, and the address used when no name resolves.
inline constexpr const char* kBuiltInTunnelHost = "tunnel.orvane.invalid";
inline constexpr const char* kFallbackTunnelAddress = "192.0.2.1";

using Ipv4Resolver = platform::HostResolver;

// Copies the stored user ID and PIN into the session and provisions tunnel server 1, its
// encoding (P1, P2, P3), type 1 and tunnel profile 1.
void ProvisionNonXmlLogin(const app::BrandingProfile& profile, app::ClientSettings& settings,
                          LoginSession& session,
                          const Ipv4Resolver& resolve = platform::ResolveFirstIPv4);

}  // namespace orvane::services
