#pragma once
// A client of the click-to-call component: finds the library that came with the program,
// registers it in the user's HKEY_CLASSES_ROOT, and makes the running softphone dial through it.
// Shared by pemba-call and the softphone's own tel:/callto: handling.

#include <filesystem>
#include <string>

#include "platform/registry_store.h"

namespace orvane::pemba {

// libpemba.so beside the program in program_dir (build folder), else <prefix>/lib/orvane.
std::filesystem::path DefaultComponentLibrary(const std::filesystem::path& program_dir);
// The same for the running program.
std::filesystem::path DefaultComponentLibrary();

// Loads the library and runs one of its exports "DllRegisterServer" or "DllUnregisterServer",
// as a registration tool does. Empty on success, else what went wrong.
std::string RunComponentRegistration(const std::filesystem::path& library, const char* function);

// Registers the library unless classes_root already names a library for the class that exists
// (a registration left by a removed build or an uninstalled copy is replaced). Empty on success.
std::string EnsureComponentRegistered(const platform::RegistryStore& classes_root,
                                      const std::filesystem::path& library);

// Creates the component by its class id (registering the default library first when the class
// is unknown or its library is gone) and calls Call(number). Empty on success.
std::string CallThroughComponent(const std::string& number);

}  // namespace orvane::pemba
