#pragma once
// The component's registration entries under HKEY_CLASSES_ROOT: its ProgIDs and its class key
// naming the library (%MODULE%) as the in-process server.

#include "platform/com/registry_script.h"

namespace orvane::pemba {

const platform::com::RegistryScript& PembaRegistryScript();

}  // namespace orvane::pemba
