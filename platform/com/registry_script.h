#pragma once
// A component's registration entries as a tree of keys, applied to and removed from a registry
// hive the way the standard registrar does it: "%NAME%" placeholders in values are replaced,
// ForceRemove keys are replaced whole on registration, NoRemove keys are never deleted.

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/registry_store.h"

namespace orvane::platform::com {

struct RegistryScriptKey {
    enum class Removal {
        Remove,       // deleted on unregistration
        NoRemove,     // shared with others: only what the script put below it is deleted
        ForceRemove,  // deleted first on registration, so stale entries below it go
    };

    std::string name;
    std::optional<std::string> default_value;                 // REG_SZ
    std::vector<std::pair<std::string, std::string>> values;  // named REG_SZ values
    Removal removal = Removal::Remove;
    std::vector<RegistryScriptKey> subkeys;
};

using RegistryScript = std::vector<RegistryScriptKey>;
using ScriptReplacements = std::map<std::string, std::string>;  // "MODULE" -> "/usr/lib/..."

// Writes every key and value of the script. False when a write failed.
bool ApplyRegistryScript(RegistryStore& registry, const RegistryScript& script,
                         const ScriptReplacements& replacements);
// Deletes the keys the script added, keeping the NoRemove ones. False when a delete failed.
bool RemoveRegistryScript(RegistryStore& registry, const RegistryScript& script);

}  // namespace orvane::platform::com
