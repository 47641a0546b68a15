/*
 * Computes the MD5 of a text through the OpenSSL EVP interface and returns it as lower-case hex.
 */
#include "sip/md5.h"

#include <openssl/evp.h>

#include <array>

namespace orvane::sip {

std::string CMD5::Digest(std::string_view text) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int digest_size = 0;
    if (EVP_Digest(text.data(), text.size(), digest.data(), &digest_size, EVP_md5(), nullptr) !=
        1) {
        // On failure an empty string is returned instead of 32 characters.
        return {};
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(digest_size * 2);
    for (unsigned int i = 0; i < digest_size; ++i) {
        // Each byte gives two characters, high nibble first: 0xa5 becomes "a5", and MD5's 16 bytes
        // give 32.
        hex.push_back(kHex[digest[i] >> 4]);
        hex.push_back(kHex[digest[i] & 0x0f]);
    }
    return hex;
}

}  // namespace orvane::sip
