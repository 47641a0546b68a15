#pragma once
// The field syntax of skin definition entries: comma-separated fields, decimal integers,
// rectangles, colour references and one-character flags.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace orvane::skin {

// An entry value is cut to this many characters before it is split.
inline constexpr std::size_t kSkinValueMaxChars = 511;

// Takes fields from the front of an entry value. The field is the text up to the next comma
// (blanks before that comma stay in it); after the comma, blanks at both ends of the rest are
// removed. Without a comma left, every further field is the whole remaining text.
class SkinFieldSplitter final {
  public:
    explicit SkinFieldSplitter(std::string_view value);

    std::string Next();

  private:
    std::string rest_;
};

// A decimal integer the way atoi reads it: leading blanks, an optional sign, digits up to the
// first non-digit; nothing readable is 0. Values past the int range are clamped.
int ParseSkinInt(std::string_view field);

// A control rectangle in client pixels.
struct SkinRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool operator==(const SkinRect&) const = default;
};

// Four fields x, y, w, h: left = x, top = y, right = x + w, bottom = y + h.
SkinRect TakeSkinRect(SkinFieldSplitter& fields);

// A colour reference 0x00BBGGRR: red + 256 * green + 65536 * blue.
using SkinColor = std::uint32_t;

SkinColor ParseSkinColor(std::string_view field);
inline int SkinColorRed(SkinColor c) {
    return static_cast<int>(c & 0xFF);
}
inline int SkinColorGreen(SkinColor c) {
    return static_cast<int>((c >> 8) & 0xFF);
}
inline int SkinColorBlue(SkinColor c) {
    return static_cast<int>((c >> 16) & 0xFF);
}

// True when the field's first character is `flag` (case-sensitive); an empty field is not set.
bool SkinFlagIs(std::string_view field, char flag);

}  // namespace orvane::skin
