/*
 * Stores and restores the login dialog's user ID and PIN as one protected "userId:pin" string
 * under UID, only when MD equals kCredentialsEnabledMd.
 */
#include "app/settings_store.h"
#include "services/encrypt.h"

namespace orvane::app {

bool StoreCredentials(CLoadReg& key, ClientSettings& s, bool remember) {
    if (s.md != kCredentialsEnabledMd) {
        // When MD disables storage, nothing is written and the call still reports success, whereas
        // loading reports false.
        return true;
    }
    if (!remember) {
        const bool cleared = key.WriteString("UID", "");
        return key.WriteDword("ChkBox", 0) && cleared;
    }
    const std::string pair = s.userId + ":" + s.pin;
    const std::string protected_pair = services::CEncrypt::Protect(pair);
    if (protected_pair.empty() && !pair.empty()) {
        return false;  // too long to protect: never store it in clear
    }
    const bool stored = key.WriteString("UID", protected_pair);
    s.credentialsStored = stored;
    return key.WriteDword("ChkBox", 1) && stored;
}

bool LoadStoredCredentials(const CLoadReg& key, ClientSettings& s) {
    if (s.md != kCredentialsEnabledMd) {
        return false;
    }
    std::string stored;
    if (!key.ReadString("UID", stored)) {
        return false;
    }
    const std::string pair = services::CEncrypt::Unprotect(stored);
    const size_t colon = pair.find(':');
    // Splits at the first colon, so the PIN may contain colons but the user ID may not: "u7:12:34"
    // gives "u7" and "12:34". An empty half rejects the record and leaves both fields unchanged.
    if (colon == std::string::npos || colon == 0 || colon + 1 == pair.size()) {
        return false;
    }
    s.userId = pair.substr(0, colon);
    s.pin = pair.substr(colon + 1);
    return true;
}

}  // namespace orvane::app
