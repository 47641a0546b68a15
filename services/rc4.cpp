/*
 * Implements the ARC4 stream cipher: the constructor builds the 256-byte permutation from the key,
 * and each Apply call continues the same key stream, so reversing Apply means a fresh Rc4 with the
 * same key over the same bytes in order.
 */
#include "services/rc4.h"

#include <numeric>
#include <utility>

namespace orvane::services {

Rc4::Rc4(std::string_view key) {
    std::iota(state_.begin(), state_.end(), std::uint8_t{0});
    // An empty key leaves the state as the identity permutation.
    if (key.empty()) {
        return;
    }
    std::uint8_t j = 0;
    for (std::size_t i = 0; i < state_.size(); ++i) {
        // The uint8_t casts make every sum wrap modulo 256, as the schedule needs.
        j = static_cast<std::uint8_t>(j + state_[i] + static_cast<std::uint8_t>(key[i % key.size()]));
        std::swap(state_[i], state_[j]);
    }
}

void Rc4::Apply(char* bytes, std::size_t size) {
    for (std::size_t n = 0; n < size; ++n) {
        ++i_;
        j_ = static_cast<std::uint8_t>(j_ + state_[i_]);
        std::swap(state_[i_], state_[j_]);
        const std::uint8_t stream = state_[static_cast<std::uint8_t>(state_[i_] + state_[j_])];
        bytes[n] = static_cast<char>(static_cast<std::uint8_t>(bytes[n]) ^ stream);
    }
}

}  // namespace orvane::services
