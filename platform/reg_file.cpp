/*
 * Reads and writes registry export text for one hive, which is held as maps keyed by lower-cased
 * path and lower-cased value name, so lookups ignore ASCII case while output keeps the spelling
 * stored with each entry. parseRegText first joins continuation lines into logical lines, then
 * checks the header, then walks key lines, removals and value lines against the current key,
 * stopping at the first error with its line number. serializeRegHive walks the same maps in key
 * order and picks, for each value, a text form that reads back to the same bytes. It always closes
 * with the end marker, so a later parse can tell a whole file from a cut one.
 */
#include "platform/reg_file.h"

#include <algorithm>
#include <cstdio>

#include "platform/hex_digit.h"
#include "platform/text_encoding.h"

namespace orvane::platform {
namespace {

constexpr std::string_view kHeader = "Windows Registry Editor Version 5.00";
// Reading also accepts this older header, but writing always emits kHeader.
constexpr std::string_view kHeader4 = "REGEDIT4";

// Trailing backslashes are stripped, so "Software\\" and "Software" name the same key, and "\\"
// becomes "", the hive's root key.
std::string normalisePath(std::string_view path) {
    std::string p(path);
    while (!p.empty() && p.back() == '\\') {
        p.pop_back();
    }
    return p;
}

// Trailing '\r' is removed too, so CRLF files parse like LF files.
std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
        s.remove_suffix(1);
    }
    return s;
}

// Reads a quoted text starting at s[pos] == '"'; leaves pos after the closing quote.
std::optional<std::string> readQuoted(std::string_view s, size_t& pos) {
    if (pos >= s.size() || s[pos] != '"') {
        return std::nullopt;
    }
    std::string out;
    for (++pos; pos < s.size(); ++pos) {
        const char c = s[pos];
        if (c == '"') {
            ++pos;
            return out;
        }
        if (c == '\\') {
            if (++pos >= s.size()) {
                return std::nullopt;
            }
            out += s[pos];
            continue;
        }
        out += c;
    }
    return std::nullopt;
}

// Blank input gives an empty vector, so "hex:" stands for zero bytes. "34, 12" gives {0x34, 0x12},
// and a trailing comma yields an empty item, which fails.
std::optional<std::vector<uint8_t>> parseHexBytes(std::string_view s) {
    std::vector<uint8_t> bytes;
    s = trimBlanks(s);
    if (s.empty()) {
        return bytes;
    }
    size_t start = 0;
    // `<=` lets an empty item after a final comma be examined and rejected.
    while (start <= s.size()) {
        size_t comma = s.find(',', start);
        std::string_view item = trimBlanks(s.substr(
            start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (item.size() != 2 || HexDigitValue(item[0]) < 0 || HexDigitValue(item[1]) < 0) {
            return std::nullopt;
        }
        bytes.push_back(static_cast<uint8_t>(HexDigitValue(item[0]) * 16 + HexDigitValue(item[1])));
        if (comma == std::string_view::npos) {
            break;
        }
        start = comma + 1;
    }
    return bytes;
}

// Parses the data after "=": a quoted text, dword:XXXXXXXX, hex:.. or hex(N):..
std::optional<RegValue> parseData(std::string_view data, std::string& error) {
    data = trimBlanks(data);
    if (!data.empty() && data.front() == '"') {
        size_t pos = 0;
        auto text = readQuoted(data, pos);
        // Nothing but blanks may follow the closing quote.
        if (!text || !trimBlanks(data.substr(pos)).empty()) {
            error = "unterminated or malformed text";
            return std::nullopt;
        }
        return RegValue::string(*text);
    }
    if (data.starts_with("dword:")) {
        std::string_view digits = data.substr(6);
        // Between one and eight hex digits keeps the value within 32 bits, so "dword:ff" gives 255
        // and nine digits are rejected.
        if (digits.empty() || digits.size() > 8 ||
            !std::all_of(digits.begin(), digits.end(),
                         [](char c) { return HexDigitValue(c) >= 0; })) {
            error = "malformed dword";
            return std::nullopt;
        }
        uint32_t value = 0;
        for (char c : digits) {
            value = value * 16 + static_cast<uint32_t>(HexDigitValue(c));
        }
        return RegValue::dword(value);
    }
    // A plain "hex:" prefix means REG_BINARY. Only "hex(N):" overrides the type.
    uint32_t type = REG_BINARY;
    std::string_view bytes_text;
    if (data.starts_with("hex:")) {
        bytes_text = data.substr(4);
    } else if (data.starts_with("hex(")) {
        // The type number is hexadecimal, so "hex(2):41,00,00,00" gives type 2 with four bytes.
        size_t close = data.find("):");
        std::string_view number = close == std::string_view::npos ? "" : data.substr(4, close - 4);
        if (number.empty() || number.size() > 8 ||
            !std::all_of(number.begin(), number.end(),
                         [](char c) { return HexDigitValue(c) >= 0; })) {
            error = "malformed value type";
            return std::nullopt;
        }
        type = 0;
        for (char c : number) {
            type = type * 16 + static_cast<uint32_t>(HexDigitValue(c));
        }
        bytes_text = data.substr(close + 2);
    } else {
        error = "unknown value format";
        return std::nullopt;
    }
    auto bytes = parseHexBytes(bytes_text);
    if (!bytes) {
        error = "malformed hexadecimal bytes";
        return std::nullopt;
    }
    return RegValue{type, std::move(*bytes)};
}

std::string escapeQuoted(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        // Only backslash and quote are escaped, which is exactly what readQuoted undoes.
        if (c == '\\' || c == '"') {
            out += '\\';
        }
        out += c;
    }
    out += '"';
    return out;
}

std::string hexList(const std::vector<uint8_t>& bytes) {
    std::string out;
    // Room for ",xx" plus the terminating NUL. Bytes come out as two lower-case digits each, and
    // an empty vector gives "".
    char buf[4];
    for (size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(buf, sizeof buf, i == 0 ? "%02x" : ",%02x", bytes[i]);
        out += buf;
    }
    return out;
}

// A REG_SZ that survives as a quoted text: NUL-terminated, no control characters inside.
bool printableAsQuoted(const RegValue& value, std::string& text) {
    // The data must have an even length of at least two bytes and end in a NUL code unit.
    if (value.type != REG_SZ || value.data.size() < 2 || value.data.size() % 2 != 0 ||
        value.data[value.data.size() - 1] != 0 || value.data[value.data.size() - 2] != 0) {
        return false;
    }
    std::u16string units = fromUtf16LeBytes(value.data);
    // fromUtf16LeBytes stops at the first NUL, so this check rejects data with a NUL before the
    // end. For example, 41 00 00 00 decodes to "A", and (1+1)*2 == 4 passes.
    if ((units.size() + 1) * 2 != value.data.size()) {
        return false;
    }
    // A character below 0x20, such as a newline, would break the line-based parse, so such a
    // string is written as "hex(1):" instead.
    if (std::any_of(units.begin(), units.end(), [](char16_t u) { return u < 0x20; })) {
        return false;
    }
    text = utf16ToUtf8(units);
    // A lone surrogate becomes U+FFFD on conversion, so re-encoding would give different bytes.
    // This comparison sends such values to the hex form.
    return RegValue::string(text) == value;
}

// Tried in order: quoted text, then dword (only with exactly four bytes), then "hex:" for
// REG_BINARY, then "hex(type):" for anything else.
std::string formatValue(const RegValue& value) {
    std::string text;
    if (printableAsQuoted(value, text)) {
        return escapeQuoted(text);
    }
    if (value.type == REG_DWORD && value.data.size() == 4) {
        char buf[16];
        // The bytes are little-endian, so data 78 56 34 12 is written as "dword:12345678".
        std::snprintf(buf, sizeof buf, "dword:%08x",
                      value.data[0] | (value.data[1] << 8) | (value.data[2] << 16) |
                          (static_cast<uint32_t>(value.data[3]) << 24));
        return buf;
    }
    if (value.type == REG_BINARY) {
        return "hex:" + hexList(value.data);
    }
    // Large enough for "hex(ffffffff):" and its NUL.
    char prefix[24];
    std::snprintf(prefix, sizeof prefix, "hex(%x):", value.type);
    return prefix + hexList(value.data);
}

}  // namespace

// Only 'A' to 'Z' change, so UTF-8 bytes above 0x7F pass through unchanged.
std::string lowerAscii(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
    });
    return out;
}

RegValue RegValue::dword(uint32_t value) {
    // Stored little-endian: 0x12345678 becomes 78 56 34 12.
    return {REG_DWORD,
            {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
             static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)}};
}

RegValue RegValue::string(std::string_view utf8) {
    // The NUL terminator is included, as printableAsQuoted expects when writing.
    return {REG_SZ, utf16LeBytes(utf8ToUtf16(utf8), true)};
}

RegValue RegValue::binary(std::vector<uint8_t> bytes) {
    return {REG_BINARY, std::move(bytes)};
}

// Uses the same normalising and lower-casing as createKey, so "SOFTWARE\\X\\" finds a key created
// as "Software\\X".
RegKey* RegHive::findKey(std::string_view path) {
    auto it = keys.find(lowerAscii(normalisePath(path)));
    return it == keys.end() ? nullptr : &it->second;
}

const RegKey* RegHive::findKey(std::string_view path) const {
    auto it = keys.find(lowerAscii(normalisePath(path)));
    return it == keys.end() ? nullptr : &it->second;
}

RegKey& RegHive::createKey(std::string_view path) {
    const std::string p = normalisePath(path);
    // try_emplace leaves an existing key untouched, so its first spelling and its values survive.
    // Only this one path is entered, not its ancestors.
    auto [it, inserted] = keys.try_emplace(lowerAscii(p));
    if (inserted) {
        it->second.path = p;
    }
    return it->second;
}

bool RegHive::hasKeyOrDescendant(std::string_view path) const {
    const std::string lower = lowerAscii(normalisePath(path));
    auto it = keys.lower_bound(lower);
    return it != keys.end() && (it->first == lower || (it->first.starts_with(lower + "\\")));
}

bool RegHive::removeTree(std::string_view path) {
    const std::string lower = lowerAscii(normalisePath(path));
    bool removed = false;
    for (auto it = keys.lower_bound(lower); it != keys.end();) {
        if (it->first != lower && !it->first.starts_with(lower + "\\")) {
            break;
        }
        it = keys.erase(it);
        removed = true;
    }
    return removed;
}

// On failure the hive keeps every change made by lines before the error, which is why importText
// parses into a copy.
RegParseResult parseRegText(std::string_view text, RegHive& hive, bool require_end_marker) {
    RegParseResult result;
    // A leading UTF-8 byte order mark is skipped.
    if (text.starts_with("\xEF\xBB\xBF")) {
        text.remove_prefix(3);
    }
    // Join continuation lines ("\" at the end) into logical lines, remembering line numbers.
    std::vector<std::pair<int, std::string>> lines;
    int number = 0;
    bool continuing = false;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        std::string_view raw =
            text.substr(start, end == std::string_view::npos ? end : end - start);
        start = end == std::string_view::npos ? text.size() : end + 1;
        ++number;
        std::string_view line = trimBlanks(raw);
        // Key lines and comments never continue. For other lines, `"rt"=hex:34,\` followed by `
        // 12` joins into `"rt"=hex:34,12`, because the next line is trimmed before it is appended.
        // The joined line keeps the number of its first physical line.
        const bool continues = !line.empty() && line.back() == '\\' && !line.starts_with("[") &&
                               !line.starts_with(";");
        if (continues) {
            line.remove_suffix(1);
        }
        if (continuing) {
            lines.back().second += line;
        } else {
            lines.emplace_back(number, std::string(line));
        }
        continuing = continues;
    }
    // Records the first error and returns the result, leaving ok false.
    const auto fail = [&](int line, std::string why) {
        result.errorLine = line;
        result.error = std::move(why);
        return result;
    };
    if (lines.empty() || (lines[0].second != kHeader && lines[0].second != kHeader4)) {
        return fail(1, "missing the header line \"" + std::string(kHeader) + "\"");
    }
    bool ended = false;
    RegKey* current = nullptr;
    const std::string root_prefix = lowerAscii(hive.rootName);
    for (size_t i = 1; i < lines.size(); ++i) {
        const auto& [line_no, line] = lines[i];
        // Lines after the end marker are still parsed. The marker only records that the file was
        // complete.
        if (line == kRegEndMarker) {
            ended = true;
            continue;
        }
        if (line.empty() || line.starts_with(";")) {
            continue;
        }
        if (line.front() == '[') {
            if (line.back() != ']') {
                return fail(line_no, "unterminated key line");
            }
            std::string_view inner(line);
            inner = inner.substr(1, inner.size() - 2);
            const bool remove = inner.starts_with("-");
            if (remove) {
                inner.remove_prefix(1);
            }
            const std::string lower = lowerAscii(inner);
            // Accepts the root itself or a path below it, compared case-insensitively.
            if (lower != root_prefix && !lower.starts_with(root_prefix + "\\")) {
                return fail(line_no, "key outside " + hive.rootName);
            }
            // "[HKEY_CURRENT_USER]" gives "", the root key, and "[HKEY_CURRENT_USER\\Software]"
            // gives "Software".
            std::string_view sub =
                inner.size() > hive.rootName.size() ? inner.substr(hive.rootName.size() + 1) : "";
            if (remove) {
                hive.removeTree(sub);
                // After a removal, value lines fail with "value outside any key" until the next
                // key line.
                current = nullptr;
            } else {
                current = &hive.createKey(sub);
            }
            continue;
        }
        if (current == nullptr) {
            return fail(line_no, "value outside any key");
        }
        std::string name;
        size_t pos = 0;
        // "@" is the default value, which is stored under the name "".
        if (line.front() == '@') {
            pos = 1;
        } else {
            auto quoted = readQuoted(line, pos);
            if (!quoted) {
                return fail(line_no, "malformed value name");
            }
            name = *quoted;
        }
        std::string_view rest = trimBlanks(std::string_view(line).substr(pos));
        if (!rest.starts_with("=")) {
            return fail(line_no, "missing \"=\" after the value name");
        }
        rest = trimBlanks(rest.substr(1));
        // `"name"=-` deletes the value, and deleting an absent value is not an error.
        if (rest == "-") {
            current->values.erase(lowerAscii(name));
            continue;
        }
        std::string why;
        auto value = parseData(rest, why);
        if (!value) {
            return fail(line_no, why);
        }
        // Replaces any value with the same lower-cased name, storing the spelling from this line.
        current->values[lowerAscii(name)] = {name, std::move(*value)};
    }
    if (require_end_marker && !ended) {
        // `number` counts physical lines, so the error points at the last line read.
        return fail(number, "the file ends early (truncated)");
    }
    result.ok = true;
    return result;
}

std::string serializeRegHive(const RegHive& hive) {
    std::string out(kHeader);
    out += "\n";
    for (const auto& [lower, key] : hive.keys) {
        // A blank line precedes each key. The root key is written as "[HKEY_CURRENT_USER]", and
        // every other key as the root name, a backslash and the stored path.
        out += "\n[" + hive.rootName + (key.path.empty() ? "" : "\\" + key.path) + "]\n";
        // Values come out in lower-cased name order, each with the spelling stored for it. The
        // default value is written as "@".
        for (const auto& [lower_name, entry] : key.values) {
            const auto& [name, value] = entry;
            out += (name.empty() ? std::string("@") : escapeQuoted(name)) + "=" +
                   formatValue(value) + "\n";
        }
    }
    out += "\n";
    out += kRegEndMarker;
    out += "\n";
    return out;
}

}  // namespace orvane::platform
