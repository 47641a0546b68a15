/*
 * Implements BSTRs as one malloc block holding a 32-bit byte count, the UTF-16 units and a zero.
 * The BSTR points past the count, so header steps back one uint32_t to reach it. Freeing and
 * length both go through that header, and null is treated as empty throughout.
 */
#include "platform/com/automation.h"

#include <cstdlib>
#include <cstring>

#include "platform/text_encoding.h"

namespace orvane::platform::com {
namespace {

uint32_t* header(BSTR text) {
    return reinterpret_cast<uint32_t*>(text) - 1;
}

}  // namespace

BSTR SysAllocString(std::u16string_view text) {
    const size_t bytes = text.size() * sizeof(char16_t);
    // The guard keeps the count, header and terminator within 32 bits.
    if (bytes > UINT32_MAX - sizeof(uint32_t) - sizeof(char16_t)) {
        return nullptr;
    }
    void* block = std::malloc(sizeof(uint32_t) + bytes + sizeof(char16_t));
    if (block == nullptr) {
        return nullptr;
    }
    *static_cast<uint32_t*>(block) = uint32_t(bytes);
    auto* chars = reinterpret_cast<char16_t*>(static_cast<uint32_t*>(block) + 1);
    if (bytes != 0) {
        std::memcpy(chars, text.data(), bytes);
    }
    // The terminator is written even for empty text.
    chars[text.size()] = u'\0';
    return chars;
}

void SysFreeString(BSTR text) {
    if (text != nullptr) {
        std::free(header(text));
    }
}

uint32_t SysStringLen(BSTR text) {
    // The stored count is in bytes: 10 bytes give 5 units.
    return text == nullptr ? 0 : *header(text) / uint32_t(sizeof(char16_t));
}

std::u16string_view BstrView(BSTR text) {
    return text == nullptr ? std::u16string_view() : std::u16string_view(text, SysStringLen(text));
}

std::string BstrToUtf8(BSTR text) {
    return utf16ToUtf8(BstrView(text));
}

BSTR Utf8ToBstr(std::string_view text) {
    return SysAllocString(utf8ToUtf16(text));
}

void VariantClear(VARIANT* value) {
    if (value == nullptr) {
        return;
    }
    if (value->vt == VT_BSTR) {
        SysFreeString(value->bstrVal);
    }
    value->vt = VT_EMPTY;
    value->lVal = 0;
}

}  // namespace orvane::platform::com
