#pragma once
// The program's registration switches and its AppID entries under HKEY_CLASSES_ROOT.
#include <string>

#include "platform/registry_store.h"

namespace orvane::app {

inline constexpr const char* kAppIdGuid = "{252A1A2D-6F89-4927-A2EE-623C1F78806D}";

enum class ServerSwitch { kNone, kRegister, kUnregister };

// Looks for "-" or "/" followed by the rest of the command line equal (ignoring case) to
// "UnregServer" or "RegServer"; the switch therefore has to stand at the end.
ServerSwitch FindServerSwitch(const std::string& command_line);

// True for the framework's "/Embedding" or "/Automation" switches (also with "-").
bool WantsAutomation(const std::string& command_line);

// Writes or removes exactly the two AppID entries; the AppID key itself always stays.
bool RegisterAppId(platform::RegistryStore& classes_root);
bool UnregisterAppId(platform::RegistryStore& classes_root);

}  // namespace orvane::app
