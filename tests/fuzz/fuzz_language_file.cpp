// Language files come from skin authors and users: the reader must take any bytes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/utf8_text.h"
#include "skin/language_file.h"
#include "skin/language_list.h"

namespace {

// Each text the reader returns must already be in the form SanitizeUtf8 produces, and must fit in
// max_chars as TruncateUtf8 counts characters.
void RequireCleanText(std::string_view text, std::size_t max_chars) {
    if (orvane::platform::SanitizeUtf8(text) != text) {
        std::abort();
    }
    if (orvane::platform::TruncateUtf8(text, max_chars).size() != text.size()) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (const auto& text : orvane::skin::ParseLanguageFile(bytes)) {
        RequireCleanText(text, orvane::skin::kMaxLanguageTextChars);
    }
    // The file head is read from the same bytes, separately from the full parse. A display name,
    // when present, is held to 125 characters.
    const auto head = orvane::skin::ReadLanguageFileHead(bytes);
    if (head.display_name) {
        RequireCleanText(*head.display_name, 125);
    }
    return 0;
}
