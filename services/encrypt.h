#pragma once
// CEncrypt: keeps user IDs, PINs and local record lines out of plain sight by turning short
// texts into lowercase hexadecimal strings and back. Stateless: every call starts afresh, so
// equal texts always give equal protected forms.

#include <cstddef>
#include <string>

namespace orvane::services {

class CEncrypt final {
public:
    // Longest text Protect takes, in bytes of UTF-8.
    static constexpr std::size_t kMaxPlainBytes = 255;
    // Longest protected text Unprotect takes, in characters.
    static constexpr std::size_t kMaxProtectedChars = 511;

    // The protected form of the UTF-8 text: two lowercase hex digits per enciphered byte.
    // A text over kMaxPlainBytes is refused with the empty text (never cut: a cut credential
    // or record line would come back as a different one).
    static std::string Protect(const std::string& text);

    // The text back from its protected form. Pairs are read as hex in either letter case; a
    // pair that is not hex counts as the value of its leading hex digits (0 for none); an odd
    // last character is ignored. A text over kMaxProtectedChars is refused with the empty text.
    // The result is the deciphered bytes as they are; hex that Protect did not write gives
    // meaningless bytes, not necessarily valid UTF-8.
    static std::string Unprotect(const std::string& text);
};

}  // namespace orvane::services
