/*
 * Walks a RegistryScript tree against a RegistryStore, joining paths with backslashes.
 * Registration goes depth first: each key is created before its values and subkeys, and the walk
 * stops at the first failed call. Unregistration keeps going past failures and reports false if
 * any delete failed.
 */
#include "platform/com/registry_script.h"

namespace orvane::platform::com {
namespace {

// Swaps each %NAME% for its replacement, e.g. with MODULE mapped to /x.so, "a%MODULE%b" becomes
// "a/x.sob". A lone trailing % and everything after it are copied unchanged.
std::string replacePlaceholders(const std::string& text, const ScriptReplacements& replacements) {
    std::string out;
    size_t at = 0;
    while (at < text.size()) {
        const size_t open = text.find('%', at);
        // Without an opening %, close is npos as well, so the check below copies the rest of the
        // text.
        const size_t close = open == std::string::npos ? open : text.find('%', open + 1);
        if (close == std::string::npos) {
            out += text.substr(at);
            break;
        }
        out += text.substr(at, open - at);
        const auto found = replacements.find(text.substr(open + 1, close - open - 1));
        // "%%" and unknown names stay as written.
        out += found != replacements.end() ? found->second : text.substr(open, close - open + 1);
        at = close + 1;
    }
    return out;
}

bool applyKey(RegistryStore& registry, const std::string& parent, const RegistryScriptKey& key,
              const ScriptReplacements& replacements) {
    const std::string path = parent.empty() ? key.name : parent + "\\" + key.name;
    // A ForceRemove key is deleted with its whole tree before being recreated, so entries the
    // script no longer lists do not survive.
    if (key.removal == RegistryScriptKey::Removal::ForceRemove && registry.keyExists(path) &&
        !registry.deleteKeyTree(path)) {
        return false;
    }
    if (!registry.createKey(path)) {
        return false;
    }
    if (key.default_value &&
        !registry.setValue(
            path, "", RegValue::string(replacePlaceholders(*key.default_value, replacements)))) {
        return false;
    }
    for (const auto& [name, value] : key.values) {
        if (!registry.setValue(path, name,
                               RegValue::string(replacePlaceholders(value, replacements)))) {
            return false;
        }
    }
    for (const auto& subkey : key.subkeys) {
        if (!applyKey(registry, path, subkey, replacements)) {
            return false;
        }
    }
    return true;
}

bool removeKey(RegistryStore& registry, const std::string& parent, const RegistryScriptKey& key) {
    const std::string path = parent.empty() ? key.name : parent + "\\" + key.name;
    if (!registry.keyExists(path)) {
        return true;
    }
    // Remove and ForceRemove keys go with their whole tree. Only NoRemove keys recurse, so that
    // just the script's own subkeys are deleted.
    if (key.removal != RegistryScriptKey::Removal::NoRemove) {
        return registry.deleteKeyTree(path);
    }
    bool ok = true;
    for (const auto& subkey : key.subkeys) {
        // The recursive call comes first, so one failure does not skip the remaining siblings.
        ok = removeKey(registry, path, subkey) && ok;
    }
    return ok;
}

}  // namespace

bool ApplyRegistryScript(RegistryStore& registry, const RegistryScript& script,
                         const ScriptReplacements& replacements) {
    for (const auto& key : script) {
        if (!applyKey(registry, "", key, replacements)) {
            return false;
        }
    }
    return true;
}

bool RemoveRegistryScript(RegistryStore& registry, const RegistryScript& script) {
    bool ok = true;
    for (const auto& key : script) {
        ok = removeKey(registry, "", key) && ok;
    }
    return ok;
}

}  // namespace orvane::platform::com
