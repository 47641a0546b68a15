#pragma once
// Where the STUN server is: "host" or "host:port", a dotted address or a name.

#include <netinet/in.h>

#include <string_view>

namespace orvane::sip {

// The server's IPv4 address and port. The port after ":" replaces default_port when it is a
// number; a port below 1024 or above 65534 fails, as does a host that does not resolve. A host
// starting with a digit is taken as a dotted address, anything else is looked up by name.
bool ResolveStunServer(std::string_view server, int default_port, sockaddr_in* address);

}  // namespace orvane::sip
