/*
 * Builds binding requests and parses incoming datagrams, all fields big-endian on the wire.
 * ParseStunMessage checks the 20-byte header, then walks the type-length-value attributes one
 * after another. It hands each attribute to ParseAttribute, which records mapped and changed
 * addresses and checks the sizes of the others. Every rejection goes through a Rejection object
 * that writes a reason into the caller's string and yields false. StunRandom32 supplies the random
 * transaction IDs.
 */
#include "sip/stun_message.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

namespace orvane::sip {
namespace {

enum AttributeType : std::uint16_t {
    kMappedAddress = 0x0001,
    kResponseAddress = 0x0002,
    kChangeRequest = 0x0003,
    kSourceAddress = 0x0004,
    kChangedAddress = 0x0005,
    kUsername = 0x0006,
    kPassword = 0x0007,
    kMessageIntegrity = 0x0008,
    kErrorCode = 0x0009,
    kUnknownAttributes = 0x000A,
    kReflectedFrom = 0x000B,
};

// Attribute types from this value up are skipped when unknown; an unknown type below it makes the
// message invalid.
constexpr std::uint16_t kFirstOptionalAttribute = 0x8000;
// An address value: one byte that is not read, the family, a 16-bit port and a 32-bit IPv4
// address.
constexpr std::size_t kAddressSize = 8;
constexpr std::uint8_t kFamilyIpv4 = 1;
constexpr std::uint8_t kFamilyIpv6 = 2;
constexpr std::size_t kMaxTextSize = 256;
constexpr std::size_t kMaxErrorCodeSize = 261;

std::uint16_t Read16(const std::uint8_t* at) {
    return static_cast<std::uint16_t>((at[0] << 8) | at[1]);
}

std::uint32_t Read32(const std::uint8_t* at) {
    return (std::uint32_t{at[0]} << 24) | (std::uint32_t{at[1]} << 16) |
           (std::uint32_t{at[2]} << 8) | at[3];
}

void Write16(std::vector<std::uint8_t>& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value));
}

void Write32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    Write16(out, static_cast<std::uint16_t>(value >> 16));
    Write16(out, static_cast<std::uint16_t>(value));
}

// Where the reason for rejecting the message being parsed goes.
class Rejection final {
  public:
    explicit Rejection(std::string* error) : error_(error) {}

    // Always returns false, so checks read as condition || reject(...) and yield false together
    // with the reason.
    bool operator()(const char* reason, unsigned type) const {
        if (error_ != nullptr) {
            char text[128];
            std::snprintf(text, sizeof text, "%s (attribute 0x%04x)", reason, type);
            *error_ = text;
        }
        return false;
    }

  private:
    std::string* const error_;
};

bool ParseAddress(const std::uint8_t* value, std::size_t size, unsigned type, StunAddress* address,
                  const Rejection& reject) {
    if (size != kAddressSize) {
        return reject("address attribute is not 8 bytes", type);
    }
    if (value[1] == kFamilyIpv6) {
        return reject("IPv6 addresses are not supported", type);
    }
    if (value[1] != kFamilyIpv4) {
        return reject("unknown address family", type);
    }
    address->port = Read16(value + 2);
    address->address = Read32(value + 4);
    return true;
}

bool ParseAttribute(std::uint16_t type, const std::uint8_t* value, std::size_t size,
                    StunMessage* message, const Rejection& reject) {
    // Response, source and reflected-from addresses are checked for shape, but their values are
    // discarded.
    StunAddress ignored;
    switch (type) {
        case kMappedAddress:
            message->has_mapped_address =
                ParseAddress(value, size, type, &message->mapped_address, reject);
            return message->has_mapped_address;
        case kChangedAddress:
            message->has_changed_address =
                ParseAddress(value, size, type, &message->changed_address, reject);
            return message->has_changed_address;
        case kResponseAddress:
        case kSourceAddress:
        case kReflectedFrom:
            return ParseAddress(value, size, type, &ignored, reject);
        case kChangeRequest:
            return size == 4 || reject("ChangeRequest is not 4 bytes", type);
        case kUsername:
        case kPassword:
            // Accepts sizes 0, 4, ..., 252; for example, 256 and 30 are rejected.
            return (size < kMaxTextSize && size % 4 == 0) ||
                   reject("text attribute too long or not a multiple of 4", type);
        case kMessageIntegrity:
            return size == 20 || reject("MessageIntegrity is not 20 bytes", type);
        case kErrorCode:
            return size <= kMaxErrorCodeSize || reject("ErrorCode too long", type);
        case kUnknownAttributes:
            return true;
        default:
            return type >= kFirstOptionalAttribute || reject("unknown mandatory attribute", type);
    }
}

}  // namespace

// Seeding runs once across all threads, and the mutex keeps calls to rand() from running at the
// same time. The two draws are combined as high * 65536 + low in unsigned arithmetic.
std::uint32_t StunRandom32() {
    static std::once_flag seeded;
    static std::mutex generator;
    std::call_once(seeded, [] {
#if defined(__x86_64__) || defined(__i386__)
        std::srand(static_cast<unsigned>(__rdtsc()));
#else
        std::srand(static_cast<unsigned>(std::clock() ^ std::time(nullptr)));
#endif
    });
    std::lock_guard lock(generator);
    const auto high = static_cast<std::uint32_t>(std::rand());
    const auto low = static_cast<std::uint32_t>(std::rand());
    return high * 65536u + low;
}

std::vector<std::uint8_t> MakeStunBindingRequest(std::uint8_t test_id, std::uint32_t change_flags) {
    std::vector<std::uint8_t> request;
    // 28 bytes: the 20-byte header plus one ChangeRequest attribute of 4 header and 4 value bytes;
    // that 8 is written as the message length.
    request.reserve(kStunHeaderSize + 8);
    Write16(request, kStunBindingRequest);
    Write16(request, 8);
    for (int i = 0; i < 4; ++i) {
        Write32(request, StunRandom32());
    }
    // Byte 4 is the first transaction-ID byte, overwritten after the random words so that it
    // carries the test number.
    request[4] = test_id;
    Write16(request, kChangeRequest);
    Write16(request, 4);
    Write32(request, change_flags);
    return request;
}

bool ParseStunMessage(const std::uint8_t* data, std::size_t size, StunMessage* message,
                      std::string* error) {
    *message = StunMessage{};
    const Rejection reject(error);
    if (data == nullptr || size < kStunHeaderSize) {
        return reject("datagram shorter than a header", 0);
    }
    message->has_header = true;
    message->type = Read16(data);
    message->length = Read16(data + 2);
    std::copy(data + 4, data + kStunHeaderSize, message->transaction_id.begin());
    // A 28-byte datagram must declare length 8; any other value rejects it after the header has
    // already been kept.
    if (message->length != size - kStunHeaderSize) {
        return reject("header length does not match the datagram", 0);
    }
    std::size_t at = kStunHeaderSize;
    // Attributes follow each other with no padding; each needs a 4-byte type and length, and its
    // value must fit in what remains.
    while (at < size) {
        if (size - at < 4) {
            return reject("attribute header cut short", 0);
        }
        const std::uint16_t type = Read16(data + at);
        const std::uint16_t length = Read16(data + at + 2);
        at += 4;
        if (length > size - at) {
            return reject("attribute longer than the rest of the message", type);
        }
        if (!ParseAttribute(type, data + at, length, message, reject)) {
            return false;
        }
        at += length;
    }
    return true;
}

}  // namespace orvane::sip
