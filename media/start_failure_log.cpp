/*
 * Resolves the default failure log as log.txt in the process's state folder, creating that folder
 * first. Writes one failure record naming the channel and the library error, replacing any earlier
 * record.
 */
#include "media/start_failure_log.h"

#include <cstdio>
#include <fstream>

#include "platform/folders.h"

namespace orvane::media {

std::filesystem::path defaultStartFailureLog() {
    const auto folders = platform::Folders::forThisProcess();
    platform::ensurePrivateDirectory(folders.stateDir());
    return folders.stateDir() / "log.txt";
}

bool writeStartFailureLog(const std::filesystem::path& file, int channel, int error) {
    std::ofstream out(file, std::ios::trunc);
    if (!out) {
        return false;
    }
    char line[96];
    std::snprintf(line, sizeof(line), "Chanel Number -> %d , Error nmber ->%d", channel, error);
    out << "StartSend call failed\n" << line << "\n";
    return bool(out);
}

}  // namespace orvane::media
