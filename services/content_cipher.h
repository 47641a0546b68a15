#pragma once
// The content cipher: AES-128-CBC under a pass phrase, in the text form that
// `openssl enc -aes-128-cbc -a -md md5 -k PASS` writes and reads ("Salted__", an 8-byte random
// salt, key and IV from one round of MD5 key derivation, Base64 in 64-character lines), so the
// provider's service reads what we send and we read what it answers.

#include <string>
#include <string_view>

namespace orvane::services {

enum class ContentCipherResult {
    kOk = 0,
    kNotBase64 = 1,       // characters outside Base64, or a broken length or padding
    kNotSalted = 2,       // no "Salted__" header with its salt
    kBadCiphertext = 3,   // wrong length or padding: a wrong pass phrase or damaged text
    kCryptoFailure = 4,   // the crypto library failed (out of memory, no random bytes)
};

// Enciphers plain under the pass phrase into Base64 text ending with a line feed.
ContentCipherResult EncryptContent(std::string_view plain, std::string_view pass_phrase,
                                   std::string& base64);

// Deciphers Base64 text as EncryptContent or the openssl program writes it. Line breaks (LF or
// CR LF) anywhere and a missing final line feed are accepted. On failure plain is left empty.
ContentCipherResult DecryptContent(std::string_view base64, std::string_view pass_phrase,
                                   std::string& plain);

}  // namespace orvane::services
