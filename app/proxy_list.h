#pragma once
// The list of SIP proxies the user chooses from: six sites whose host names the settings skin
// file forms from a base host, the site number and a domain.

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/host_resolver.h"

namespace orvane::app {

struct ProxyEntry {
    std::string label;          // "Voip Site 1" ...
    std::string host;           // basehost + number + "." + domain; "127.0.0." + number
    std::string storedAddress;  // used when the host name does not resolve
};

using platform::HostResolver;
using platform::ResolveFirstIPv4;

class ProxyList final {
  public:
    static constexpr size_t kEntries = 6;

    // Builds the list from the SIPPROXY section (keys basehost and domain) of the settings
    // dialog's skin file.
    static ProxyList FromSkinFile(const std::filesystem::path& settings_skin_file);

    size_t size() const { return entries_.size(); }
    const ProxyEntry& at(size_t index) const { return entries_.at(index); }
    void setStoredAddress(size_t index, std::string address);

    // The address of an entry: its host name resolved, or its stored address when that fails.
    std::string ResolveAddress(size_t index, const HostResolver& resolve = ResolveFirstIPv4) const;

  private:
    std::array<ProxyEntry, kEntries> entries_;
};

}  // namespace orvane::app
