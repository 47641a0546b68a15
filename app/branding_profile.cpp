/*
 * Builds a BrandingProfile by reading values from sections of a skin file, one lookup per field;
 * each ReadProfileString call reads the file anew. It also turns a profile back into labelled
 * pairs and rewrites numbers with its dialling prefixes.
 */
#include "app/branding_profile.h"

#include "app/profile_reader.h"

namespace orvane::app {

BrandingProfile LoadBrandingProfile(const std::filesystem::path& skin_file) {
    BrandingProfile p;
    // Only the number of keys in APPNAMES is used: with two keys, the names "1" and "2" are looked
    // up whatever the keys are called, and the third name stays empty.
    const std::vector<std::string> names = ReadProfileKeys(skin_file, "APPNAMES");
    // The loop stops at the smaller of three and the key count, so extra keys are ignored.
    for (size_t n = 1; n <= p.appNames.size() && n <= names.size(); ++n) {
        p.appNames[n - 1] = ReadProfileString(skin_file, "APPNAMES", std::to_string(n));
    }
    const auto browse = [&](const char* key) {
        return ReadProfileString(skin_file, "BROWSEINFO", key);
    };
    p.url = browse("url");
    p.xmlUrl = browse("xml_url");
    p.xmlApiUrl = browse("xml_api_url");
    p.xmlMcUrl = browse("xml_mc_url");
    p.balanceUrl = browse("balance_url");
    p.urlId = browse("UrlID");
    p.dialerId = browse("DialerID");
    p.rateUrl = browse("rate_url");
    p.caFile = browse("ca_file");
    p.agentId = ReadProfileString(skin_file, "AGENTINFO", "agentid");
    p.prefixToAdd = ReadProfileString(skin_file, "PREFIXINFO", "PrefixToAdd");
    p.prefixToRemove = ReadProfileString(skin_file, "PREFIXINFO", "PrefixToRemove");
    p.vpnIpDomain = ReadProfileString(skin_file, "VPN", "vpn_ip_domain");
    // The defaults "y" and "n" match the struct's initialisers, so a missing entry leaves the same
    // value a fresh profile has.
    p.loginXml = ReadProfileString(skin_file, "SETTINGS", "login_XML", "y");
    p.nocTest = ReadProfileString(skin_file, "SETTINGS", "NOC_Test", "n");
    return p;
}

std::vector<std::pair<std::string, std::string>> BrandingProfile::namedValues() const {
    // Pairs are listed in byte order of their labels (capitals before lower case), not in field
    // order.
    return {
        {"AGENTINFO.agentid", agentId},
        {"APPNAMES.1", appNames[0]},
        {"APPNAMES.2", appNames[1]},
        {"APPNAMES.3", appNames[2]},
        {"BROWSEINFO.DialerID", dialerId},
        {"BROWSEINFO.UrlID", urlId},
        {"BROWSEINFO.balance_url", balanceUrl},
        {"BROWSEINFO.ca_file", caFile},
        {"BROWSEINFO.rate_url", rateUrl},
        {"BROWSEINFO.url", url},
        {"BROWSEINFO.xml_api_url", xmlApiUrl},
        {"BROWSEINFO.xml_mc_url", xmlMcUrl},
        {"BROWSEINFO.xml_url", xmlUrl},
        {"PREFIXINFO.PrefixToAdd", prefixToAdd},
        {"PREFIXINFO.PrefixToRemove", prefixToRemove},
        {"SETTINGS.NOC_Test", nocTest},
        {"SETTINGS.login_XML", loginXml},
        {"VPN.vpn_ip_domain", vpnIpDomain},
    };
}

std::string ApplyDialPrefixes(const BrandingProfile& profile, const std::string& number) {
    std::string dialled = number;
    // The prefix match is case-sensitive. With remove "00" and add "+", "0044123" becomes
    // "+44123", and "44123" also becomes "+44123" because only the add step runs.
    if (!profile.prefixToRemove.empty() && dialled.starts_with(profile.prefixToRemove)) {
        dialled.erase(0, profile.prefixToRemove.size());
    }
    if (!profile.prefixToAdd.empty()) {
        dialled.insert(0, profile.prefixToAdd);
    }
    return dialled;
}

}  // namespace orvane::app
