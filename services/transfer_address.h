#pragma once
// Service addresses: splitting into scheme, host and path, and the host's canonical name.

#include <optional>
#include <string>

namespace orvane::services {

enum class TransferScheme { kUnsupported, kHttp, kHttps, kFtp };

struct TransferAddress {
    std::string scheme;  // up to and including "//"
    std::string host;    // up to the next "/"; may carry ":port"
    std::string path;    // the rest: path and query
};

// Splits at the first "//" and the next "/"; nothing when the address has no "//".
std::optional<TransferAddress> SplitAddress(const std::string& address);

TransferScheme SchemeOf(const std::string& scheme);

// The canonical name of the host part (a ":port" is kept after it). Nothing when the name does
// not resolve. An IPv6 literal in brackets is returned as it is.
std::optional<std::string> CanonicalHost(const std::string& host, const std::string& service);

// The login's address rewrite: the host of the address replaced by its canonical name, with the
// scheme name as the lookup's service; the address unchanged when the lookup fails.
std::string RewriteToCanonicalHost(const std::string& address);

}  // namespace orvane::services
