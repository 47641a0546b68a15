#pragma once
// The text form of one registry hive, in the syntax of a registry export:
//
//   Windows Registry Editor Version 5.00
//
//   [HKEY_CURRENT_USER\Software\Softphone\v8]
//   "Language"="language.leg"
//   "SIPProxy"=dword:00000000
//   "rt"=hex:34,12
//
// Key paths and value names compare case-insensitively (ASCII), as the registry does.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::platform {

enum RegType : uint32_t {
    REG_NONE = 0,
    REG_SZ = 1,
    REG_EXPAND_SZ = 2,
    REG_BINARY = 3,
    REG_DWORD = 4,
    REG_MULTI_SZ = 7,
};

// A value as the registry keeps it: its type and its raw bytes (REG_SZ is UTF-16LE with its NUL).
struct RegValue {
    uint32_t type = REG_NONE;
    std::vector<uint8_t> data;

    static RegValue dword(uint32_t value);
    static RegValue string(std::string_view utf8);
    static RegValue binary(std::vector<uint8_t> bytes);
    bool operator==(const RegValue&) const = default;
};

struct RegKey {
    std::string path;  // as first written, without the hive name
    // lower-cased name -> (name as written, value); the default value has the name "".
    std::map<std::string, std::pair<std::string, RegValue>> values;
};

struct RegHive {
    std::string rootName;                // "HKEY_CURRENT_USER"
    std::map<std::string, RegKey> keys;  // lower-cased path -> key

    RegKey* findKey(std::string_view path);
    const RegKey* findKey(std::string_view path) const;
    RegKey& createKey(std::string_view path);
    // True when the key or any key below it exists.
    bool hasKeyOrDescendant(std::string_view path) const;
    // Removes the key and every key below it; false when there was none.
    bool removeTree(std::string_view path);
};

struct RegParseResult {
    bool ok = false;
    int errorLine = 0;  // 1-based line of the first error
    std::string error;  // what was wrong there
};

// Where the written file ends; a file without it was cut short.
inline constexpr std::string_view kRegEndMarker = "; end of hive";

// Reads registry export text into `hive`, merging with what it holds. Only keys under
// `hive.rootName` are accepted. With `require_end_marker`, text that lacks the end marker is
// reported as truncated. "[-KEY]" removes a key tree and "name"=- removes a value.
RegParseResult parseRegText(std::string_view text, RegHive& hive, bool require_end_marker);

// Writes the hive in export syntax, keys and values in a stable order, ending with the marker.
std::string serializeRegHive(const RegHive& hive);

std::string lowerAscii(std::string_view text);

}  // namespace orvane::platform
