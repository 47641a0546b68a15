#pragma once
// The provider's branding profile: service addresses, identifiers, dialling prefixes and
// application names, read from sections of a skin definition file.

#include <array>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace orvane::app {

struct BrandingProfile {
    std::array<std::string, 3> appNames;  // APPNAMES 1..3
    std::string url;                      // BROWSEINFO
    std::string xmlUrl;
    std::string xmlApiUrl;
    std::string xmlMcUrl;
    std::string balanceUrl;
    std::string urlId;
    std::string dialerId;
    std::string rateUrl;
    // BROWSEINFO ca_file: certificate authorities (PEM) trusted for the provider's HTTPS
    // service instead of the system's, for a provider with its own authority or a self-signed
    // certificate. A relative name is looked up in the skin folder. Empty: the system's store.
    std::string caFile;
    std::string agentId;         // AGENTINFO agentid
    std::string prefixToAdd;     // PREFIXINFO
    std::string prefixToRemove;  // PREFIXINFO
    std::string vpnIpDomain;     // VPN vpn_ip_domain
    std::string loginXml = "y";  // SETTINGS login_XML
    std::string nocTest = "n";   // SETTINGS NOC_Test

    // (section/key, value) pairs for display, in the profile's own names.
    std::vector<std::pair<std::string, std::string>> namedValues() const;
};

BrandingProfile LoadBrandingProfile(const std::filesystem::path& skin_file);

// Rewrites a number before it is dialled: the profile's prefix to remove is taken off the front
// when the number starts with it, then the prefix to add is put in front.
std::string ApplyDialPrefixes(const BrandingProfile& profile, const std::string& number);

}  // namespace orvane::app
