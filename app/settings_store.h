#pragma once
// Loading and saving ClientSettings through the settings key, in the order the rest of the
// program expects, and the remembered credentials of the login dialog.

#include <functional>

#include "app/branding_profile.h"
#include "app/client_settings.h"
#include "app/load_reg.h"
#include "app/proxy_list.h"

namespace orvane::app {

// The stored-credentials switch: only this MD value enables remembering user ID and PIN.
inline constexpr int32_t kCredentialsEnabledMd = 4957;

struct SettingsContext {
    const BrandingProfile& profile;
    const ProxyList& proxies;
    HostResolver resolve = ResolveFirstIPv4;
    // Fills the built-in and downloaded ring tone lists (none when empty).
    std::function<void(ClientSettings&)> buildRingToneLists;
};

// Loads every value; returns false when a value without a default was missing (the load is
// "incomplete": the field kept what it held, and callers need not act on it).
bool LoadSettings(const CLoadReg& key, const SettingsContext& context, ClientSettings& settings);

// Saves what the settings dialog edits; true only when every write succeeded.
bool SaveSettings(CLoadReg& key, const SettingsContext& context, ClientSettings& settings);

// When the tunnel is on and would share the SIP port, the tunnel moves two ports away.
void ApplyPortRule(ClientSettings& settings);

// The login dialog's remember-me choice: with `remember`, user ID and PIN are stored protected
// in "UID" and ChkBox becomes 1; without, "UID" is emptied and ChkBox becomes 0. Nothing is
// stored unless MD enables it. True when the writes succeeded.
bool StoreCredentials(CLoadReg& key, ClientSettings& settings, bool remember);

// Reads "UID" (when MD enables it) into user ID and PIN; true when both were set.
bool LoadStoredCredentials(const CLoadReg& key, ClientSettings& settings);

}  // namespace orvane::app
