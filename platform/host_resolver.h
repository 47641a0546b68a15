#pragma once
// Blocking host-name lookup to a dotted IPv4 address, as the proxy list and the tunnel set-up
// need it; tests pass their own resolver.

#include <functional>
#include <optional>
#include <string>

namespace orvane::platform {

// Resolves a host name to its first IPv4 address, written "a.b.c.d"; nothing when it cannot.
using HostResolver = std::function<std::optional<std::string>(const std::string& host)>;
std::optional<std::string> ResolveFirstIPv4(const std::string& host);

}  // namespace orvane::platform
