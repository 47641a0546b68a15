#pragma once
// ClientSettings as (name, text) pairs, for diagnostics such as orvane-console --show-settings.

#include <string>
#include <utility>
#include <vector>

#include "app/client_settings.h"

namespace orvane::app {

// Every field, named as in the code; the PIN is shown only as set or empty.
std::vector<std::pair<std::string, std::string>> DescribeSettings(const ClientSettings& s);

}  // namespace orvane::app
