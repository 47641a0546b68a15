/*
 * Stores lists of texts in files, one text per line, each protected by CEncrypt and ended by CR
 * LF. Appends add lines at the end after ending a cut-off last line. Full writes go to a ".new"
 * file that is synced and then renamed over the old one. Reading splits on LF, skips blank lines,
 * decodes up to a given number of texts and keeps every other line raw, so a rewrite can put it
 * back unchanged.
 */
#include "records/record_file.h"

#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>

#include "platform/folders.h"
#include "platform/utf8_text.h"
#include "services/encrypt.h"
#include "services/response_file.h"

namespace orvane::records {
namespace {

using services::CEncrypt;

constexpr const char* kLineEnd = "\r\n";

bool WriteAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // A short write continues from where it stopped; EINTR retries, and 0 counts as a failure
        // so the loop cannot spin.
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Opens (creating with mode 0600, and the data folder when needed) without following a symbolic
// link; -1 on failure.
int OpenPrivate(const std::filesystem::path& file, bool append) {
    if (!platform::ensurePrivateDirectory(file.parent_path())) {
        return -1;
    }
    return services::CreatePrivateFile(file, append);
}

// False when the file's last line was cut off before its line end (a write that never ended).
bool EndsWithLineEnd(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    // An empty or unopenable file needs no repair.
    if (!in || in.tellg() <= 0) {
        return true;
    }
    in.seekg(-1, std::ios::end);
    char last = 0;
    return !in.get(last) || last == '\n';
}

// All lines protected, or nothing when one cannot be.
std::optional<std::string> ProtectAll(const std::vector<std::string>& texts) {
    std::string bytes;
    for (const std::string& text : texts) {
        // An empty text becomes a bare CR LF, so only a failed Protect gives an empty line here;
        // then nothing is written at all.
        const std::string line = ProtectedLine(text);
        if (line.empty()) {
            return std::nullopt;
        }
        bytes += line;
    }
    return bytes;
}

bool IsHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool HasControlCharacter(const std::string& text) {
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            return true;
        }
    }
    return false;
}

// The line without its line end: LF, and a CR before it.
std::string WithoutLineEnd(std::string line) {
    // A CR without a following LF is kept, so such a line fails the hex check later.
    if (!line.empty() && line.back() == '\n') {
        line.pop_back();
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
    }
    return line;
}

}  // namespace

std::optional<std::filesystem::path> RecordFilePath(const std::filesystem::path& data_dir,
                                                    const std::string& prefix,
                                                    const std::string& user_id) {
    const std::string name = CEncrypt::Protect(prefix + user_id);
    // An empty name from Protect means no path.
    if (name.empty()) {
        return std::nullopt;
    }
    return data_dir / name;
}

std::string ProtectedLine(const std::string& text) {
    if (text.empty()) {
        return kLineEnd;
    }
    const std::string hex = CEncrypt::Protect(text);
    return hex.empty() ? std::string() : hex + kLineEnd;
}

std::size_t MaxRecordLineBytes() {
    // The longest protected text plus CR and LF.
    return CEncrypt::kMaxProtectedChars + 2;
}

bool AppendRecordLines(const std::filesystem::path& file, const std::vector<std::string>& texts) {
    std::optional<std::string> bytes = ProtectAll(texts);
    if (!bytes) {
        return false;
    }
    // A cut-off last line must not swallow the first new one.
    if (!EndsWithLineEnd(file)) {
        // Prefixing CR LF ends the cut-off line, so the new lines start on their own line.
        bytes->insert(0, kLineEnd);
    }
    const int fd = OpenPrivate(file, true);
    if (fd < 0) {
        return false;
    }
    const bool written = WriteAll(fd, *bytes);
    // close runs even after a failed write; both must succeed.
    return ::close(fd) == 0 && written;
}

bool WriteRecordFile(const std::filesystem::path& file, const std::vector<std::string>& texts,
                     const std::vector<std::string>& kept_lines) {
    std::optional<std::string> bytes = ProtectAll(texts);
    if (!bytes) {
        return false;
    }
    // Kept lines are expected to end their line, as ParseRecordLines makes them, and follow the
    // protected texts.
    for (const std::string& line : kept_lines) {
        *bytes += line;
    }
    std::filesystem::path temp = file;
    temp += ".new";
    const int fd = OpenPrivate(temp, false);
    if (fd < 0) {
        return false;
    }
    // The data is synced before the rename replaces the old file; on any failure the temp file is
    // removed and the old file stays as it was.
    const bool written = WriteAll(fd, *bytes) && ::fsync(fd) == 0;
    if (::close(fd) != 0 || !written || ::rename(temp.c_str(), file.c_str()) != 0) {
        std::error_code ec;
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

std::optional<std::string> UnprotectLine(const std::string& hex) {
    // Odd or overlong input is rejected before decoding.
    if (hex.size() % 2 != 0 || hex.size() > CEncrypt::kMaxProtectedChars) {
        return std::nullopt;
    }
    for (char c : hex) {
        if (!IsHex(c)) {
            return std::nullopt;
        }
    }
    std::string text = CEncrypt::Unprotect(hex);
    // SanitizeUtf8 changes only invalid input, so equality means the decoded text is valid UTF-8.
    if (HasControlCharacter(text) || platform::SanitizeUtf8(text) != text) {
        return std::nullopt;
    }
    return text;
}

RecordFileContents ParseRecordLines(std::string_view bytes, std::size_t max_texts) {
    RecordFileContents contents;
    contents.opened = true;
    while (!bytes.empty()) {
        const std::size_t end = bytes.find('\n');
        const std::size_t length = end == std::string_view::npos ? bytes.size() : end + 1;
        const std::string line(bytes.substr(0, length));
        bytes.remove_prefix(length);
        const std::string hex = WithoutLineEnd(line);
        // Blank lines, including the bare CR LF of an empty text, are skipped and not kept.
        if (hex.empty()) {
            continue;
        }
        std::optional<std::string> text;
        // Past max_texts, or over the length limit measured with the line end, a line is not
        // decoded and is kept raw.
        if (contents.texts.size() < max_texts && line.size() <= MaxRecordLineBytes()) {
            text = UnprotectLine(hex);
        }
        if (text) {
            contents.texts.push_back(std::move(*text));
        } else {
            // A kept line always ends its line, so whatever is written after it starts afresh.
            contents.unreadLines.push_back(line.back() == '\n' ? line : line + kLineEnd);
        }
    }
    return contents;
}

RecordFileContents ReadRecordFile(const std::filesystem::path& file, std::size_t max_texts) {
    std::ifstream in(file, std::ios::binary);
    // An absent or unopenable file gives opened false and no texts.
    if (!in) {
        return {};
    }
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return ParseRecordLines(bytes, max_texts);
}

}  // namespace orvane::records
