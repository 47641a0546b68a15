/*
 * Builds the six proxy entries from two profile values read once, and turns an entry index into an
 * address through a pluggable resolver, falling back to a stored address.
 */
#include "app/proxy_list.h"

#include "app/profile_reader.h"

namespace orvane::app {

ProxyList ProxyList::FromSkinFile(const std::filesystem::path& settings_skin_file) {
    ProxyList list;
    const std::string base = ReadProfileString(settings_skin_file, "SIPPROXY", "basehost");
    const std::string domain = ReadProfileString(settings_skin_file, "SIPPROXY", "domain");
    for (size_t i = 0; i < kEntries; ++i) {
        const std::string number = std::to_string(i + 1);
        // Labels and host names count from 1, so entry 0 is site 1.
        list.entries_[i].label = "Voip Site " + number;
        // A base ending in a dot without a domain is an address prefix ("127.0.0."): the site
        // number completes the address.
        const bool address_prefix = domain.empty() && !base.empty() && base.back() == '.';
        // With base "gw" and domain "d", entry 2 gets the host "gw3.d".
        list.entries_[i].host = address_prefix ? base + number : base + number + "." + domain;
    }
    return list;
}

void ProxyList::setStoredAddress(size_t index, std::string address) {
    entries_.at(index).storedAddress = std::move(address);
}

std::string ProxyList::ResolveAddress(size_t index, const HostResolver& resolve) const {
    const ProxyEntry& entry = entries_.at(index);
    // A resolver that yields no value selects the stored address, which stays empty unless
    // setStoredAddress filled it.
    if (std::optional<std::string> address = resolve(entry.host)) {
        return *address;
    }
    return entry.storedAddress;
}

}  // namespace orvane::app
