#pragma once
// A dialog's skin definition file: the [Screen] images and the numbered control entries of
// every section, split into their fields. Read once; the widgets side turns entries into
// controls and hook calls in the load order.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "skin/skin_fields.h"

namespace orvane::skin {

// Files larger than this are not skin definitions.
inline constexpr std::size_t kMaxSkinDefinitionBytes = 16 << 20;
// A TEXTINFO font face keeps at most this many characters.
inline constexpr std::size_t kMaxFontFaceChars = 31;

struct SkinScreenFiles {
    std::string main;
    std::string mask;
    std::string over;
    std::string down;
    std::string disabled;
};

// One numbered entry: its key number (from 1) and its raw value.
struct SkinNumberedEntry {
    int number = 0;
    std::string value;
};

struct SkinButtonEntry {
    int number = 0;
    std::string name;
    SkinRect rect;
    std::string labelKey;
    bool toggle = false;
};

enum class SkinAlign { Left, Center, Right };

struct SkinTextEntry {
    int number = 0;
    std::string name;
    std::string fontFace;
    bool bold = false;
    bool italic = false;
    SkinAlign align = SkinAlign::Left;
    int fontHeight = 0;
    SkinColor textColor = 0;
    SkinRect rect;
    std::string text;
    std::string extra;
};

struct SkinTrackbarEntry {
    int number = 0;
    std::string name;
    std::string thumbImage;
    std::string activeThumbImage;
    SkinRect rect;
    bool horizontal = false;
    int position = 0;
};

struct SkinProgressEntry {
    int number = 0;
    std::string name;
    std::string tooltip;
    SkinRect rect;
    bool byHeight = false;
};

struct SkinPhoneNumberEntry {
    int number = 0;
    std::string a, b, c, d, e;
    SkinRect rect;
    std::string f, g;
};

// Fields in file order; the dialog hook receives d and e swapped.
struct SkinControlsEntry {
    int number = 0;
    std::string a, b, c, d, e, f;
    SkinRect rect;
    std::string g, h;
};

struct SkinMenuEntry {
    int menu = 0;      // 1, 2 or 3
    int position = 0;  // entry number - 1
    std::string field2, field3, field4;
};

struct SkinCheckBoxEntry {
    int position = 0;  // entry number - 1
    std::string a, b;
    SkinRect rect;
    std::string c;
};

class SkinDefinition final {
  public:
    // Text of a definition file already in memory.
    explicit SkinDefinition(std::string text);
    // Reads the file; nothing when it is missing or not a regular file.
    static std::optional<SkinDefinition> FromFile(const std::filesystem::path& file);

    // A value with the profile reader's rules, or the default.
    std::string Value(std::string_view section, std::string_view key,
                      std::string_view default_value = "") const;

    SkinScreenFiles Screen() const;

    // The section holds N keys (whatever their names); entries "1" to "N" are read in order and
    // those missing or empty are left out.
    std::vector<SkinNumberedEntry> NumberedEntries(std::string_view section) const;

    std::vector<SkinButtonEntry> Buttons() const;
    std::vector<SkinTextEntry> Texts() const;
    std::vector<SkinTrackbarEntry> Trackbars() const;
    std::vector<SkinProgressEntry> ProgressBars() const;
    std::vector<SkinPhoneNumberEntry> PhoneNumbers() const;
    std::vector<SkinControlsEntry> Controls() const;
    // [IPADDRESSINFO] IpVector split at commas, empty pieces dropped.
    std::vector<std::string> IpAddresses() const;
    // [MENUINFO1] to [MENUINFO3].
    std::vector<SkinMenuEntry> Menu(int menu) const;
    std::vector<SkinCheckBoxEntry> CheckBoxes() const;

  private:
    std::string text_;
};

SkinAlign ParseSkinAlign(std::string_view field);

}  // namespace orvane::skin
