#pragma once
// The ARC4 stream cipher (RC4), used only to keep short local texts out of plain sight.

#include <array>
#include <cstdint>
#include <string_view>

namespace orvane::services {

class Rc4 final {
public:
    // Runs the key schedule over the key bytes, used cyclically; the key must not be empty.
    explicit Rc4(std::string_view key);

    // XORs the bytes with the next key-stream bytes, in place.
    void Apply(char* bytes, std::size_t size);

private:
    std::array<std::uint8_t, 256> state_{};
    std::uint8_t i_ = 0;
    std::uint8_t j_ = 0;
};

}  // namespace orvane::services
