/*
 * Parses service addresses and can replace the host with the name the resolver reports as
 * canonical. SplitAddress and SchemeOf classify an address. RewriteToCanonicalHost splits the
 * address itself and calls CanonicalHost with the scheme as the service, then again without a
 * service, and returns the address unchanged when neither lookup succeeds.
 */
#include "services/transfer_address.h"

#include <netdb.h>
#include <sys/socket.h>

namespace orvane::services {

std::optional<TransferAddress> SplitAddress(const std::string& address) {
    const size_t slashes = address.find("//");
    if (slashes == std::string::npos) {
        return std::nullopt;
    }
    TransferAddress parts;
    parts.scheme = address.substr(0, slashes + 2);
    const std::string rest = address.substr(slashes + 2);
    const size_t slash = rest.find('/');
    parts.host = rest.substr(0, slash);
    parts.path = slash == std::string::npos ? std::string() : rest.substr(slash);
    return parts;
}

TransferScheme SchemeOf(const std::string& scheme) {
    if (scheme.starts_with("http://")) {
        return TransferScheme::kHttp;
    }
    if (scheme.starts_with("https://")) {
        return TransferScheme::kHttps;
    }
    if (scheme.starts_with("ftp://")) {
        return TransferScheme::kFtp;
    }
    return TransferScheme::kUnsupported;
}

std::optional<std::string> CanonicalHost(const std::string& host, const std::string& service) {
    if (host.empty()) {
        return std::nullopt;
    }
    // A bracketed IPv6 literal is returned without a lookup, since its colons would otherwise be
    // taken for a port separator.
    if (host.front() == '[') {
        return host;
    }
    // A port in the address is not part of the name to look up.
    const size_t colon = host.find(':');
    const std::string name = host.substr(0, colon);
    // For "host:8080" the name is "host" and port keeps ":8080" with its colon, so it can be
    // appended unchanged after the canonical name.
    const std::string port = colon == std::string::npos ? std::string() : host.substr(colon);

    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_CANONNAME;
    addrinfo* found = nullptr;
    // An empty service passes null, so the lookup resolves only the name.
    const char* service_name = service.empty() ? nullptr : service.c_str();
    if (::getaddrinfo(name.c_str(), service_name, &hints, &found) != 0 || found == nullptr) {
        return std::nullopt;
    }
    // Only the first result is read for the canonical name; when the resolver gives none, the name
    // that was looked up is kept.
    std::string canonical =
        found->ai_canonname != nullptr && *found->ai_canonname != '\0' ? found->ai_canonname : name;
    ::freeaddrinfo(found);
    return canonical + port;
}

std::string RewriteToCanonicalHost(const std::string& address) {
    const size_t slashes = address.find("//");
    if (slashes == std::string::npos) {
        return address;
    }
    // Here the scheme stops before the "//", e.g. "https:", and its trailing colon is dropped to
    // give the service name "https".
    const std::string scheme = address.substr(0, slashes);
    const std::string rest = address.substr(slashes + 2);
    const size_t slash = rest.find('/');
    const std::string host = rest.substr(0, slash);
    std::string service = scheme;
    if (!service.empty() && service.back() == ':') {
        service.pop_back();
    }
    std::optional<std::string> canonical = CanonicalHost(host, service);
    if (!canonical) {
        // A scheme the resolver does not know as a service makes the first lookup fail, so the
        // host is tried alone.
        canonical = CanonicalHost(host, "");
    }
    if (!canonical) {
        return address;
    }
    const std::string path = slash == std::string::npos ? std::string() : rest.substr(slash);
    return scheme + "//" + *canonical + path;
}

}  // namespace orvane::services
