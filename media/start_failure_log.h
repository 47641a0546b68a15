#pragma once
// The one diagnostic file: written anew when a media channel fails to start.

#include <filesystem>

namespace orvane::media {

// log.txt in the user's state folder.
std::filesystem::path defaultStartFailureLog();
bool writeStartFailureLog(const std::filesystem::path& file, int channel, int error);

}  // namespace orvane::media
