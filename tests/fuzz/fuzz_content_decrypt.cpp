// Content answers and stored protected texts are outside input: deciphering must take any bytes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "services/content_cipher.h"
#include "services/encrypt.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::string plain;
    const auto result =
        orvane::services::DecryptContent(input, orvane::services::kNoContentKey, plain);
    // A failed decipher must not leave partial plaintext behind.
    if (result != orvane::services::ContentCipherResult::kOk && !plain.empty()) {
        std::abort();
    }
    const std::string text = orvane::services::CEncrypt::Unprotect(input);
    // Any input within the protected limit must unprotect to half its length; for example, 10
    // characters give 5 bytes.
    if (input.size() <= orvane::services::CEncrypt::kMaxProtectedChars &&
        text.size() != input.size() / 2) {
        std::abort();
    }
    // Protecting and then unprotecting any text within the plain limit must give back the same
    // text.
    if (text.size() <= orvane::services::CEncrypt::kMaxPlainBytes &&
        orvane::services::CEncrypt::Unprotect(orvane::services::CEncrypt::Protect(text)) != text) {
        std::abort();
    }
    return 0;
}
