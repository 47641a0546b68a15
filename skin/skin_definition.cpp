/*
 * Holds the text of a skin definition file and reads typed entries out of it. FromFile loads the
 * file with a size cap. Value reads one key of a section through the profile reader on the held
 * text, and NumberedEntries gathers the keys "1", "2" and so on of a section. Each section reader
 * splits every entry's value with SkinFieldSplitter and takes the fields strictly in order. The
 * sequence of Next and TakeSkinRect calls therefore fixes each section's field layout.
 */
#include "skin/skin_definition.h"

#include "app/profile_reader.h"
#include "platform/utf8_text.h"
#include "skin/file_start.h"

namespace orvane::skin {

using platform::SanitizeUtf8;
using platform::TruncateUtf8;

SkinDefinition::SkinDefinition(std::string text) : text_(std::move(text)) {}

std::optional<SkinDefinition> SkinDefinition::FromFile(const std::filesystem::path& file) {
    std::optional<std::string> bytes = ReadFileStart(file, kMaxSkinDefinitionBytes);
    if (!bytes) {
        return std::nullopt;
    }
    return SkinDefinition(std::move(*bytes));
}

std::string SkinDefinition::Value(std::string_view section, std::string_view key,
                                  std::string_view default_value) const {
    return app::ProfileStringFromText(text_, section, key, default_value);
}

SkinScreenFiles SkinDefinition::Screen() const {
    return {Value("Screen", "Main"), Value("Screen", "Mask"), Value("Screen", "Over"),
            Value("Screen", "Down"), Value("Screen", "Disabled")};
}

std::vector<SkinNumberedEntry> SkinDefinition::NumberedEntries(std::string_view section) const {
    // Reads the numbers 1 up to the section's key count, so non-number keys raise the count and
    // high numbers can be missed. With keys 1, 2 and 5, the count is 3, number 3 is tried and 5 is
    // never read.
    const std::size_t count = app::ProfileKeysFromText(text_, section).size();
    std::vector<SkinNumberedEntry> entries;
    for (std::size_t n = 1; n <= count; ++n) {
        std::string value = Value(section, std::to_string(n));
        // A number whose value comes back empty is skipped, so entry numbers can have gaps.
        if (!value.empty()) {
            entries.push_back({static_cast<int>(n), std::move(value)});
        }
    }
    return entries;
}

SkinAlign ParseSkinAlign(std::string_view field) {
    // Only the exact uppercase words match; anything else, lowercase included, gives Left.
    if (field == "CENTER") {
        return SkinAlign::Center;
    }
    if (field == "RIGHT") {
        return SkinAlign::Right;
    }
    return SkinAlign::Left;
}

std::vector<SkinButtonEntry> SkinDefinition::Buttons() const {
    std::vector<SkinButtonEntry> out;
    for (const SkinNumberedEntry& entry : NumberedEntries("BUTTONINFO")) {
        // Fields in order: name, rectangle, label key, toggle flag.
        SkinFieldSplitter f(entry.value);
        SkinButtonEntry b;
        b.number = entry.number;
        b.name = f.Next();
        b.rect = TakeSkinRect(f);
        b.labelKey = f.Next();
        b.toggle = SkinFlagIs(f.Next(), 'T');
        out.push_back(std::move(b));
    }
    return out;
}

std::vector<SkinTextEntry> SkinDefinition::Texts() const {
    std::vector<SkinTextEntry> out;
    for (const SkinNumberedEntry& entry : NumberedEntries("TEXTINFO")) {
        // Fields in order: name, font face, bold, italic, alignment, height, color, rectangle,
        // text, extra.
        SkinFieldSplitter f(entry.value);
        SkinTextEntry t;
        t.number = entry.number;
        t.name = f.Next();
        t.fontFace = std::string(TruncateUtf8(f.Next(), kMaxFontFaceChars));
        t.bold = SkinFlagIs(f.Next(), 'T');
        t.italic = SkinFlagIs(f.Next(), 'F');
        t.align = ParseSkinAlign(f.Next());
        t.fontHeight = ParseSkinInt(f.Next());
        t.textColor = ParseSkinColor(f.Next());
        t.rect = TakeSkinRect(f);
        t.text = f.Next();
        t.extra = f.Next();
        out.push_back(std::move(t));
    }
    return out;
}

std::vector<SkinTrackbarEntry> SkinDefinition::Trackbars() const {
    std::vector<SkinTrackbarEntry> out;
    for (const SkinNumberedEntry& entry : NumberedEntries("TRACKBARINFO")) {
        // Fields in order: name, thumb image, active thumb image, rectangle, direction, position.
        SkinFieldSplitter f(entry.value);
        SkinTrackbarEntry t;
        t.number = entry.number;
        t.name = f.Next();
        t.thumbImage = f.Next();
        t.activeThumbImage = f.Next();
        t.rect = TakeSkinRect(f);
        t.horizontal = SkinFlagIs(f.Next(), 'H');
        t.position = ParseSkinInt(f.Next());
        out.push_back(std::move(t));
    }
    return out;
}

std::vector<SkinProgressEntry> SkinDefinition::ProgressBars() const {
    std::vector<SkinProgressEntry> out;
    for (const SkinNumberedEntry& entry : NumberedEntries("PROGRESSINFO")) {
        SkinFieldSplitter f(entry.value);
        SkinProgressEntry p;
        p.number = entry.number;
        p.name = f.Next();
        p.tooltip = f.Next();
        p.rect = TakeSkinRect(f);
        p.byHeight = SkinFlagIs(f.Next(), 'H');
        out.push_back(std::move(p));
    }
    return out;
}

std::vector<SkinPhoneNumberEntry> SkinDefinition::PhoneNumbers() const {
    std::vector<SkinPhoneNumberEntry> out;
    for (const SkinNumberedEntry& entry : NumberedEntries("PHONENUMBERINFO")) {
        SkinFieldSplitter f(entry.value);
        SkinPhoneNumberEntry p;
        p.number = entry.number;
        // The name field must still be consumed so that the later fields keep their positions.
        f.Next();  // the name is not passed on
        p.a = f.Next();
        p.b = f.Next();
        p.c = f.Next();
        p.d = f.Next();
        p.e = f.Next();
        p.rect = TakeSkinRect(f);
        p.f = f.Next();
        p.g = f.Next();
        out.push_back(std::move(p));
    }
    return out;
}

std::vector<SkinControlsEntry> SkinDefinition::Controls() const {
    std::vector<SkinControlsEntry> out;
    for (const SkinNumberedEntry& entry : NumberedEntries("CONTROLSINFO")) {
        SkinFieldSplitter f(entry.value);
        SkinControlsEntry c;
        c.number = entry.number;
        // Consumed only to keep the later field positions.
        f.Next();  // the name is not passed on
        c.a = f.Next();
        c.b = f.Next();
        c.c = f.Next();
        c.d = f.Next();
        c.e = f.Next();
        c.f = f.Next();
        c.rect = TakeSkinRect(f);
        c.g = f.Next();
        c.h = f.Next();
        out.push_back(std::move(c));
    }
    return out;
}

std::vector<std::string> SkinDefinition::IpAddresses() const {
    const std::string list = Value("IPADDRESSINFO", "IpVector");
    std::vector<std::string> out;
    std::size_t start = 0;
    // Empty pieces are skipped, so "a,,b," gives "a" and "b", and an empty value gives no
    // addresses. The loop ends once start passes the end after the last comma.
    while (start <= list.size()) {
        std::size_t comma = list.find(',', start);
        if (comma == std::string::npos) {
            comma = list.size();
        }
        if (comma > start) {
            out.push_back(list.substr(start, comma - start));
        }
        start = comma + 1;
    }
    return out;
}

std::vector<SkinMenuEntry> SkinDefinition::Menu(int menu) const {
    std::vector<SkinMenuEntry> out;
    // Menu(2), for example, reads the section "MENUINFO2".
    for (const SkinNumberedEntry& entry : NumberedEntries("MENUINFO" + std::to_string(menu))) {
        SkinFieldSplitter f(entry.value);
        SkinMenuEntry m;
        m.menu = menu;
        // A zero-based position taken from the entry number, so gaps in the numbers carry over.
        m.position = entry.number - 1;
        f.Next();  // the name is not passed on
        m.field2 = f.Next();
        m.field3 = f.Next();
        m.field4 = f.Next();
        out.push_back(std::move(m));
    }
    return out;
}

std::vector<SkinCheckBoxEntry> SkinDefinition::CheckBoxes() const {
    std::vector<SkinCheckBoxEntry> out;
    for (const SkinNumberedEntry& entry : NumberedEntries("CHECKBOXINFO")) {
        SkinFieldSplitter f(entry.value);
        SkinCheckBoxEntry c;
        // Only a zero-based position is kept, and the first field is taken as a rather than
        // skipped.
        c.position = entry.number - 1;
        c.a = f.Next();
        c.b = f.Next();
        c.rect = TakeSkinRect(f);
        c.c = f.Next();
        out.push_back(std::move(c));
    }
    return out;
}

}  // namespace orvane::skin
