/*
 * Reads the start-up switches from the command line, and writes or removes the program's two AppID
 * entries in a registry store passed in as HKEY_CLASSES_ROOT. The switch functions only inspect
 * the text. The register functions act only through the store the caller gives them.
 */
#include "app/app_registration.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace orvane::app {
namespace {

const std::string kGuidKey = std::string("AppID\\") + kAppIdGuid;
const std::string kExeKey = "AppID\\Orvane.EXE";

// Each char is cast to unsigned char before tolower, since tolower of a negative char is
// undefined; the sizes must match first, so a mere prefix never counts as equal.
bool EqualsIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

}  // namespace

ServerSwitch FindServerSwitch(const std::string& command_line) {
    for (size_t i = 0; i < command_line.size(); ++i) {
        if (command_line[i] != '-' && command_line[i] != '/') {
            continue;
        }
        // Every '-' or '/' is tried as the start of a switch: "app /x -RegServer" matches at the
        // last dash, while "-RegServer /x" finds nothing because the rest runs past the name.
        const std::string rest = command_line.substr(i + 1);
        if (EqualsIgnoringCase(rest, "UnregServer")) {
            return ServerSwitch::kUnregister;
        }
        if (EqualsIgnoringCase(rest, "RegServer")) {
            return ServerSwitch::kRegister;
        }
    }
    return ServerSwitch::kNone;
}

bool WantsAutomation(const std::string& command_line) {
    std::istringstream words(command_line);
    std::string word;
    while (words >> word) {
        // A lone sign and words without a leading sign are skipped; the whole word after the sign
        // must equal the name, so "/Embedding:x" does not count.
        if (word.size() < 2 || (word[0] != '-' && word[0] != '/')) {
            continue;
        }
        const std::string name = word.substr(1);
        if (EqualsIgnoringCase(name, "Embedding") || EqualsIgnoringCase(name, "Automation")) {
            return true;
        }
    }
    return false;
}

bool RegisterAppId(platform::RegistryStore& classes_root) {
    // The && chain stops at the first failing call and returns false; entries already written by
    // then stay in place.
    return classes_root.createKey(kGuidKey) &&
           classes_root.setValue(kGuidKey, "", platform::RegValue::string("Orvane")) &&
           classes_root.createKey(kExeKey) &&
           classes_root.setValue(kExeKey, "AppID", platform::RegValue::string(kAppIdGuid));
}

bool UnregisterAppId(platform::RegistryStore& classes_root) {
    bool ok = true;
    if (classes_root.keyExists(kGuidKey)) {
        // ok goes last in the && so that a failed first delete still lets the second run; a key
        // that is already missing counts as success.
        ok = classes_root.deleteKeyTree(kGuidKey) && ok;
    }
    if (classes_root.keyExists(kExeKey)) {
        ok = classes_root.deleteKeyTree(kExeKey) && ok;
    }
    return ok;
}

}  // namespace orvane::app
