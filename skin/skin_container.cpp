/*
 * Reads and writes the record-based skin container. ParseSkinContainer walks the length-prefixed
 * records and turns START, END and data records into the sink's Open, Close and Append calls.
 * UnpackSkinContainer feeds it a FolderSink, which writes files into the skin folder and records
 * each created path so DeleteUnpackedFiles can remove them. PackSkinContainer builds the same
 * format from name and contents pairs, splitting the data into records of bounded size.
 */
#include "skin/skin_container.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <optional>

#include "skin/file_start.h"

namespace orvane::skin {
namespace {

std::uint32_t ReadLength(std::string_view bytes) {
    std::uint32_t n = 0;
    // Byte 3 ends up in the highest position, so the bytes 05 01 00 00 give 0x105, which is 261.
    // The caller must pass at least four bytes.
    for (int i = 3; i >= 0; --i) {
        n = (n << 8) | static_cast<unsigned char>(bytes[static_cast<std::size_t>(i)]);
    }
    return n;
}

void AppendRecord(std::string& out, std::string_view payload) {
    const auto n = static_cast<std::uint32_t>(payload.size());
    for (int i = 0; i < 4; ++i) {
        // Writes the lowest byte first, matching ReadLength, so 261 becomes 05 01 00 00.
        out.push_back(static_cast<char>((n >> (8 * i)) & 0xFF));
    }
    out.append(payload);
}

// The name ends at the first zero byte, as the payload is read as a terminated text.
std::string NameOf(std::string_view payload) {
    // The payload is known to start with the start mark, so the mark followed by "a.ini" gives the
    // name "a.ini".
    std::string_view name = payload.substr(kSkinFileStartMark.size());
    return std::string(name.substr(0, name.find('\0')));
}

bool IsIniName(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    // Only a lowercase "ini" after the last dot counts, so "skin.INI" and "a.ini.bak" are written
    // unchanged as binary.
    return dot != std::string::npos && name.compare(dot + 1, std::string::npos, "ini") == 0;
}

// A name that stays inside the skin folder.
bool IsPlainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\") == std::string::npos;
}

class FolderSink final : public SkinContainerSink {
  public:
    FolderSink(std::filesystem::path folder, std::vector<std::filesystem::path>& unpacked)
        : folder_(std::move(folder)), unpacked_(unpacked) {}

    bool Open(const std::string& name) override {
        // Closing first means a START without an END before it still ends the previous file.
        Close();
        if (!IsPlainFileName(name)) {
            return false;
        }
        const std::filesystem::path file = folder_ / name;
        out_.open(file, std::ios::binary | std::ios::trunc);
        if (!out_) {
            // Clears the failed open's error state so the same stream can open the next file.
            out_.clear();
            return false;
        }
        // A path is listed only once its file exists, so DeleteUnpackedFiles removes only files
        // this run created or replaced.
        unpacked_.push_back(file);
        text_ = IsIniName(name);
        // Reset for each file, so a carriage return at the end of one file does not affect the
        // first byte of the next.
        lastByte_ = '\0';
        return true;
    }

    void Append(std::string_view bytes) override {
        // Data arriving while no file is open, before any START or after an END, is dropped.
        if (!out_.is_open()) {
            return;
        }
        if (!text_) {
            out_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            return;
        }
        // A bare line feed becomes CR LF; one already preceded by CR stays as it is.
        std::string converted;
        converted.reserve(bytes.size() + bytes.size() / 16);
        for (char c : bytes) {
            // lastByte_ persists across Append calls, so a CR ending one record and an LF starting
            // the next stay a single CR LF. For example, "a\nb\r\n" becomes "a\r\nb\r\n".
            if (c == '\n' && lastByte_ != '\r') {
                converted.push_back('\r');
            }
            converted.push_back(c);
            lastByte_ = c;
        }
        out_.write(converted.data(), static_cast<std::streamsize>(converted.size()));
    }

    void Close() override {
        if (out_.is_open()) {
            out_.close();
        }
    }

  private:
    std::filesystem::path folder_;
    std::vector<std::filesystem::path>& unpacked_;
    std::ofstream out_;
    bool text_ = false;
    char lastByte_ = '\0';
};

}  // namespace

bool ParseSkinContainer(std::string_view bytes, SkinContainerSink& sink) {
    std::size_t at = 0;
    while (at < bytes.size()) {
        // Fewer than four bytes left cannot hold a length, so trailing bytes make the parse fail.
        if (bytes.size() - at < 4) {
            return false;
        }
        const std::uint32_t length = ReadLength(bytes.substr(at, 4));
        at += 4;
        // Compares against the bytes left instead of adding length to at, which keeps the check
        // free of overflow.
        if (length > kSkinRecordMaxBytes || length > bytes.size() - at) {
            return false;
        }
        const std::string_view payload = bytes.substr(at, length);
        at += length;
        if (payload.starts_with(kSkinFileStartMark)) {
            // On failure, the files created so far stay on disk and in the sink's list.
            if (!sink.Open(NameOf(payload))) {
                return false;
            }
        } else if (payload.starts_with(kSkinFileEndMark)) {
            sink.Close();
        } else {
            sink.Append(payload);
        }
    }
    // Closes a file whose END record never came.
    sink.Close();
    return true;
}

bool UnpackSkinContainer(const std::filesystem::path& container,
                         const std::filesystem::path& skin_folder,
                         std::vector<std::filesystem::path>& unpacked) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(container, ec);
    // The size is checked before reading, so an oversized container is refused instead of being
    // cut silently at the read limit.
    if (ec || size == 0 || size > kMaxSkinContainerBytes) {
        return false;
    }
    const std::optional<std::string> bytes = ReadFileStart(container, kMaxSkinContainerBytes);
    if (!bytes || bytes->empty()) {
        return false;
    }
    FolderSink sink(skin_folder, unpacked);
    // Files unpacked before a failing record remain listed in unpacked, so the caller can still
    // pass that list to DeleteUnpackedFiles.
    return ParseSkinContainer(*bytes, sink);
}

void DeleteUnpackedFiles(std::vector<std::filesystem::path>& unpacked) {
    for (const std::filesystem::path& file : unpacked) {
        std::error_code ec;
        std::filesystem::remove(file, ec);
    }
    unpacked.clear();
}

std::optional<std::string> PackSkinContainer(
    const std::vector<std::pair<std::string, std::string>>& files, std::size_t record_bytes) {
    // Zero or an oversized request falls back to the largest allowed record.
    if (record_bytes == 0 || record_bytes > kSkinRecordMaxBytes) {
        record_bytes = kSkinRecordMaxBytes;
    }
    // Data that begins like a mark would be taken for one; such a chunk starts one byte later.
    constexpr std::string_view kMarkStem = "NEW_ENCODED_DELTA_FILE_";
    std::string out;
    for (const auto& [name, contents] : files) {
        if (!IsPlainFileName(name) || name.find('\0') != std::string::npos ||
            kSkinFileStartMark.size() + name.size() > kSkinRecordMaxBytes) {
            return std::nullopt;
        }
        AppendRecord(out, std::string(kSkinFileStartMark) + name);
        const std::string_view data(contents);
        std::size_t at = 0;
        while (at < data.size()) {
            std::size_t take = std::min(record_bytes, data.size() - at);
            // Checked at each chunk start. For contents "NEW_ENCODED_DELTA_FILE_X", the first
            // record holds only "N", and the next starts with "EW_", which no mark matches.
            if (data.substr(at).starts_with(kMarkStem)) {
                take = 1;
            }
            AppendRecord(out, data.substr(at, take));
            at += take;
        }
        // Every file gets an END record, so an empty file packs as just START and END.
        AppendRecord(out, kSkinFileEndMark);
    }
    return out;
}

}  // namespace orvane::skin
