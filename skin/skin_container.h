#pragma once
// The skin container ("skin.sk"): a sequence of records, each a 4-byte little-endian length and
// that many payload bytes. A START record opens a file named by the rest of its payload, an END
// record closes it, any other record is appended to the open file.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvane::skin {

inline constexpr std::string_view kSkinFileStartMark = "NEW_ENCODED_DELTA_FILE_START";
inline constexpr std::string_view kSkinFileEndMark = "NEW_ENCODED_DELTA_FILE_END";
// A record's payload holds at most this many bytes; writers split larger files.
inline constexpr std::size_t kSkinRecordMaxBytes = 1023;
// Containers larger than this are refused instead of read into memory.
inline constexpr std::size_t kMaxSkinContainerBytes = 256u << 20;

// Where the records of a container go.
class SkinContainerSink {
  public:
    virtual ~SkinContainerSink() = default;
    // Opens (replacing) the named file; false when it cannot be created.
    virtual bool Open(const std::string& name) = 0;
    virtual void Append(std::string_view bytes) = 0;
    virtual void Close() = 0;
};

// Acts on every record of the container bytes. Fails on a START record whose file cannot be
// opened, on a record longer than kSkinRecordMaxBytes and on a record cut short by the end.
bool ParseSkinContainer(std::string_view bytes, SkinContainerSink& sink);

// Unpacks the container into the skin folder and adds every file created to `unpacked`.
// Files whose names end in ".ini" are written with CR LF line ends. Fails when the container
// is missing, empty or damaged, or a file cannot be created; names that are not plain file
// names (path separators, "." or "..") cannot be created.
bool UnpackSkinContainer(const std::filesystem::path& container,
                         const std::filesystem::path& skin_folder,
                         std::vector<std::filesystem::path>& unpacked);

// Deletes every listed file (missing ones are skipped) and empties the list.
void DeleteUnpackedFiles(std::vector<std::filesystem::path>& unpacked);

// The container bytes for these files (name, contents), in order, with data records of at most
// `record_bytes` bytes each; nothing when a name is not a plain file name or too long.
std::optional<std::string> PackSkinContainer(
    const std::vector<std::pair<std::string, std::string>>& files,
    std::size_t record_bytes = kSkinRecordMaxBytes);

}  // namespace orvane::skin
