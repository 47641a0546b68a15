#pragma once
// Classic STUN (RFC 3489) binding messages: the requests of NAT discovery and the parser of
// whatever arrives on its sockets.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace orvane::sip {

inline constexpr std::size_t kStunHeaderSize = 20;
inline constexpr std::uint16_t kStunBindingRequest = 0x0001;

// ChangeRequest flags.
inline constexpr std::uint32_t kStunChangeNone = 0;
inline constexpr std::uint32_t kStunChangePort = 2;
inline constexpr std::uint32_t kStunChangeIp = 4;

struct StunAddress {
    std::uint32_t address = 0;  // host byte order
    std::uint16_t port = 0;
    bool operator==(const StunAddress&) const = default;
};

struct StunMessage {
    bool has_header = false;
    std::uint16_t type = 0;
    std::uint16_t length = 0;
    std::array<std::uint8_t, 16> transaction_id{};
    bool has_mapped_address = false;
    StunAddress mapped_address;
    bool has_changed_address = false;
    StunAddress changed_address;
};

// A Binding Request with a ChangeRequest attribute. The transaction ID is random with its first
// byte replaced by test_id: answers are matched to their test by that byte.
std::vector<std::uint8_t> MakeStunBindingRequest(std::uint8_t test_id, std::uint32_t change_flags);

// True when the whole datagram is a valid message. The header (and with it the transaction ID)
// is kept whenever 20 bytes arrived, as are the attributes read before a failing check. On
// failure, error (when given) says why.
bool ParseStunMessage(const std::uint8_t* data, std::size_t size, StunMessage* message,
                      std::string* error = nullptr);

// A 32-bit random value from the C library generator, seeded once from the time-stamp counter.
std::uint32_t StunRandom32();

}  // namespace orvane::sip
