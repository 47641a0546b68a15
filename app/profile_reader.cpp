/*
 * Parses INI-style profile text. It scans the lines for the first section whose name matches
 * case-insensitively, then reads the key=value lines inside it. The file functions load the whole
 * file, up to kMaxProfileBytes, into a string on every call and pass it to the text functions.
 * Values are sanitised as UTF-8 and cut to kProfileValueChars; key lists stop once their total
 * length would exceed kProfileKeyListChars.
 */
#include "app/profile_reader.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>

#include "platform/reg_file.h"
#include "platform/utf8_text.h"

namespace orvane::app {
namespace {

using platform::lowerAscii;

// Files larger than this are not profiles; reading stops there instead of exhausting memory.
constexpr std::streamsize kMaxProfileBytes = 16 * 1024 * 1024;

std::string_view trim(std::string_view s) {
    // '\n' is not a blank because lines are already split on it; trimming '\r' makes CRLF files
    // read the same as LF files.
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v'; };
    while (!s.empty() && blank(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && blank(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

std::string_view unquote(std::string_view s) {
    // Only a matching pair is removed: "'abc'" gives abc, while "'abc" or "\"abc'" stay unchanged.
    if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front()) {
        s = s.substr(1, s.size() - 2);
    }
    return s;
}

std::string readWholeFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return {};
    }
    in.seekg(0, std::ios::end);
    // tellg gives -1 on failure, which the size check below treats like an empty file.
    const std::streamsize size = std::min<std::streamsize>(in.tellg(), kMaxProfileBytes);
    in.seekg(0, std::ios::beg);
    if (size <= 0) {
        return {};
    }
    std::string text(static_cast<size_t>(size), '\0');
    in.read(text.data(), size);
    // The string is shortened to what was actually read, in case fewer bytes arrive than the size
    // predicted.
    text.resize(static_cast<size_t>(in.gcount()));
    return text;
}

// Calls visit(key, raw value) for each entry line of the first section named `section`.
template <typename Visit>
void forEachEntry(std::string_view text, std::string_view section, Visit visit) {
    // A UTF-8 byte order mark at the start is dropped so that the first line, often a section
    // header, still matches.
    if (text.starts_with("\xEF\xBB\xBF")) {
        text.remove_prefix(3);
    }
    const std::string wanted = lowerAscii(trim(section));
    bool inside = false;
    bool seen = false;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        std::string_view line =
            trim(text.substr(start, end == std::string_view::npos ? end : end - start));
        start = end == std::string_view::npos ? text.size() : end + 1;
        if (line.empty() || line.front() == ';') {
            continue;
        }
        if (line.front() == '[') {
            if (inside) {
                return;  // only the first section of that name counts
            }
            size_t close = line.find(']');
            // A header without ']' takes the rest of the line as its name, so "[VPN" still matches
            // VPN.
            std::string_view name =
                line.substr(1, close == std::string_view::npos ? close : close - 1);
            inside = !seen && lowerAscii(trim(name)) == wanted;
            seen = seen || inside;
            continue;
        }
        if (!inside) {
            continue;
        }
        // Only the first '=' splits the line: "a=b=c" gives key a and value "b=c", and "=x" gives
        // an empty key.
        size_t eq = line.find('=');
        if (eq == std::string_view::npos) {
            continue;
        }
        visit(trim(line.substr(0, eq)), trim(line.substr(eq + 1)));
    }
}

}  // namespace

std::string ProfileStringFromText(std::string_view text, std::string_view section,
                                  std::string_view key, std::string_view default_value) {
    const std::string wanted = lowerAscii(trim(key));
    std::optional<std::string> found;
    forEachEntry(text, section, [&](std::string_view name, std::string_view value) {
        // When a key appears twice in the section, the first line wins.
        if (!found && lowerAscii(name) == wanted) {
            found = platform::SanitizeUtf8(unquote(value));
        }
    });
    // The default is trimmed and sanitised like a found value, and either one is then cut to
    // kProfileValueChars.
    const std::string value = found ? *found : platform::SanitizeUtf8(trim(default_value));
    return std::string(platform::TruncateUtf8(value, kProfileValueChars));
}

std::vector<std::string> ProfileKeysFromText(std::string_view text, std::string_view section) {
    std::vector<std::string> keys;
    size_t used = 0;
    bool full = false;
    forEachEntry(text, section, [&](std::string_view name, std::string_view) {
        std::string clean = platform::SanitizeUtf8(name);
        // Each key counts its length plus one, as if null-separated. Once a key does not fit, full
        // stays set, so no shorter later key slips in and the list remains a leading run of the
        // section's keys.
        if (full || used + clean.size() + 1 > kProfileKeyListChars) {
            full = true;
            return;
        }
        used += clean.size() + 1;
        keys.push_back(std::move(clean));
    });
    return keys;
}

std::string ReadProfileString(const std::filesystem::path& file, std::string_view section,
                              std::string_view key, std::string_view default_value) {
    // A missing or unreadable file gives empty text, so the default comes back.
    return ProfileStringFromText(readWholeFile(file), section, key, default_value);
}

std::vector<std::string> ReadProfileKeys(const std::filesystem::path& file,
                                         std::string_view section) {
    return ProfileKeysFromText(readWholeFile(file), section);
}

}  // namespace orvane::app
