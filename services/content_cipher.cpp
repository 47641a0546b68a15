/*
 * Implements the salted AES-128-CBC text format on OpenSSL's EVP interface. Enciphering draws an
 * 8-byte random salt, derives key and IV from pass phrase and salt, and writes "Salted__", the
 * salt and the ciphertext, then Base64-encodes the lot. Deciphering decodes the Base64, checks the
 * header and the ciphertext length, derives key and IV from the stored salt and runs the cipher
 * backwards. Both directions share DeriveKey and RunCipher, and every failure maps to one
 * ContentCipherResult.
 */
#include "services/content_cipher.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <climits>
#include <memory>
#include <optional>

#include "services/base64_text.h"

namespace orvane::services {
namespace {

constexpr std::string_view kMagic = "Salted__";
constexpr std::size_t kSaltSize = 8;
// 16 bytes: the 8 magic characters followed by the 8 salt bytes.
constexpr std::size_t kHeaderSize = kMagic.size() + kSaltSize;
constexpr std::size_t kBlockSize = 16;
// Feeds the cipher in slices that fit its int lengths.
constexpr std::size_t kSliceSize = 1 << 20;

struct CipherContextDeleter {
    // Frees the context on every return from RunCipher, including the failure paths.
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter>;

struct KeyAndIv {
    // Sized for the largest cipher the library knows; AES-128 fills 16 key bytes and 16 IV bytes,
    // and the rest stays zero.
    std::array<unsigned char, EVP_MAX_KEY_LENGTH> key{};
    std::array<unsigned char, EVP_MAX_IV_LENGTH> iv{};
};

// One round of MD5 over pass phrase and salt, as `openssl enc -md md5` derives key and IV.
std::optional<KeyAndIv> DeriveKey(std::string_view pass_phrase, const unsigned char* salt) {
    if (pass_phrase.size() > INT_MAX) {
        return std::nullopt;
    }
    KeyAndIv derived;
    // The derivation does nothing for a null pass phrase, so an empty one must still point
    // at something.
    static const unsigned char kNothing = 0;
    const auto* data = pass_phrase.empty()
                           ? &kNothing
                           : reinterpret_cast<const unsigned char*>(pass_phrase.data());
    // A count of 1 means a single MD5 round; the result is the key length, or 0 on failure.
    const int length = EVP_BytesToKey(EVP_aes_128_cbc(), EVP_md5(), salt, data,
                                      static_cast<int>(pass_phrase.size()), 1,
                                      derived.key.data(), derived.iv.data());
    if (length <= 0) {
        return std::nullopt;
    }
    return derived;
}

// Runs the cipher over input, appending to output; false when the library refuses, which on
// deciphering means bad padding.
bool RunCipher(bool encrypt, const KeyAndIv& derived, std::string_view input, std::string& output) {
    CipherContext context(EVP_CIPHER_CTX_new());
    if (!context || EVP_CipherInit_ex(context.get(), EVP_aes_128_cbc(), nullptr,
                                      derived.key.data(), derived.iv.data(), encrypt ? 1 : 0) != 1) {
        return false;
    }
    const std::size_t start = output.size();
    // Leaves room for the input plus one block, the most padding can add: 20 plain bytes encipher
    // to 32, and 16 also encipher to 32.
    output.resize(start + input.size() + kBlockSize);
    auto* out = reinterpret_cast<unsigned char*>(output.data() + start);
    std::size_t written = 0;
    // Empty input skips the loop; enciphering then still emits one padding block from the final
    // call.
    for (std::size_t done = 0; done < input.size(); done += kSliceSize) {
        const std::size_t slice = std::min(kSliceSize, input.size() - done);
        int length = 0;
        if (EVP_CipherUpdate(context.get(), out + written, &length,
                             reinterpret_cast<const unsigned char*>(input.data() + done),
                             static_cast<int>(slice)) != 1) {
            // Cutting back to start drops partial output, which keeps DecryptContent's plain empty
            // on failure.
            output.resize(start);
            return false;
        }
        written += static_cast<std::size_t>(length);
    }
    int length = 0;
    if (EVP_CipherFinal_ex(context.get(), out + written, &length) != 1) {
        output.resize(start);
        return false;
    }
    output.resize(start + written + static_cast<std::size_t>(length));
    return true;
}

}  // namespace

ContentCipherResult EncryptContent(std::string_view plain, std::string_view pass_phrase,
                                   std::string& base64) {
    base64.clear();
    std::array<unsigned char, kSaltSize> salt{};
    if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1) {
        return ContentCipherResult::kCryptoFailure;
    }
    const auto derived = DeriveKey(pass_phrase, salt.data());
    if (!derived) {
        return ContentCipherResult::kCryptoFailure;
    }
    std::string bytes(kMagic);
    bytes.append(reinterpret_cast<const char*>(salt.data()), salt.size());
    if (!RunCipher(true, *derived, plain, bytes)) {
        return ContentCipherResult::kCryptoFailure;
    }
    base64 = EncodeBase64Lines(bytes);
    return ContentCipherResult::kOk;
}

ContentCipherResult DecryptContent(std::string_view base64, std::string_view pass_phrase,
                                   std::string& plain) {
    plain.clear();
    const auto bytes = DecodeBase64Lines(base64);
    if (!bytes) {
        return ContentCipherResult::kNotBase64;
    }
    const std::string_view data(*bytes);
    // The header alone is 16 bytes; anything shorter, or starting with other characters, is
    // refused before any key derivation.
    if (data.size() < kHeaderSize || !data.starts_with(kMagic)) {
        return ContentCipherResult::kNotSalted;
    }
    const std::string_view ciphertext = data.substr(kHeaderSize);
    // Padded CBC output is at least one block and a whole number of blocks, so any other length
    // cannot decipher.
    if (ciphertext.empty() || ciphertext.size() % kBlockSize != 0) {
        return ContentCipherResult::kBadCiphertext;
    }
    const auto* salt = reinterpret_cast<const unsigned char*>(data.data() + kMagic.size());
    const auto derived = DeriveKey(pass_phrase, salt);
    if (!derived) {
        return ContentCipherResult::kCryptoFailure;
    }
    if (!RunCipher(false, *derived, ciphertext, plain)) {
        return ContentCipherResult::kBadCiphertext;
    }
    return ContentCipherResult::kOk;
}

}  // namespace orvane::services
