#pragma once
// RTP fixed header (RFC 3550 section 5.1): reading and writing.

#include <cstdint>
#include <optional>
#include <span>

namespace orvane::mediaengine {

constexpr size_t kRtpHeaderBytes = 12;
constexpr size_t kMaxPacketBytes = 1500;

struct RtpHeader {
    bool marker = false;
    uint8_t payload_type = 0;
    uint16_t sequence = 0;
    uint32_t timestamp = 0;
    uint32_t ssrc = 0;
};

struct RtpPacketView {
    RtpHeader header;
    std::span<const uint8_t> payload;  // CSRCs, extension and padding removed
};

// Null for anything that is not a well-formed version 2 RTP packet.
std::optional<RtpPacketView> parseRtp(std::span<const uint8_t> packet);

// Writes header and payload into out; returns the packet length, 0 when out is too small.
size_t writeRtp(const RtpHeader& header, std::span<const uint8_t> payload, std::span<uint8_t> out);

// Telephone events (RFC 4733 section 2.3).
struct TelephoneEvent {
    uint8_t event = 0;  // 0-9 digits, 10 '*', 11 '#', 12-15 'A'-'D', 16 flash
    bool end = false;
    uint8_t volume = 10;    // -dBm0
    uint16_t duration = 0;  // in timestamp units
};
constexpr size_t kTelephoneEventBytes = 4;

std::optional<TelephoneEvent> parseTelephoneEvent(std::span<const uint8_t> payload);
void writeTelephoneEvent(const TelephoneEvent& event, std::span<uint8_t, kTelephoneEventBytes> out);
// '0'-'9', '*', '#', 'A'-'D', 'F' to event codes and back; -1 / 0 for anything else.
int telephoneEventOf(char key);
char keyOfTelephoneEvent(uint8_t event);

uint16_t readBe16(const uint8_t* p);
uint32_t readBe32(const uint8_t* p);
void writeBe16(uint8_t* p, uint16_t v);
void writeBe32(uint8_t* p, uint32_t v);

}  // namespace orvane::mediaengine
