/*
 * Appends the local path of each downloaded ring tone, as one protected line, to the user's
 * ring-tone record file.
 */
#include "records/ring_tone_file.h"

#include "records/record_file.h"

namespace orvane::records {

RingToneFile::RingToneFile(Config config)
    : dataDir_(std::move(config.dataDir)),
      path_(RecordFilePath(dataDir_, kRingTonePrefix, config.userId)) {}

std::filesystem::path RingToneFile::LocalPath(const std::string& address) const {
    const std::size_t slash = address.rfind('/');
    return dataDir_ / (slash == std::string::npos ? address : address.substr(slash + 1));
}

bool RingToneFile::Add(const std::string& address) const {
    // path_ is empty when the file name could not be protected; Add then writes nothing.
    if (address.empty() || !path_) {
        return false;
    }
    return AppendRecordLines(*path_, {LocalPath(address).string()});
}

}  // namespace orvane::records
