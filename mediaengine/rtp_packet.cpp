/*
 * Reads and writes RTP packets and the four-byte telephone-event payload, on top of big-endian
 * helpers that the RTCP code also uses. parseRtp returns a view whose payload points into the
 * caller's buffer, so the view is only valid while that buffer lives. writeRtp emits a bare
 * 12-byte header with no CSRCs, extension or padding.
 */
#include "mediaengine/rtp_packet.h"

#include <cstring>
#include <string_view>

namespace orvane::mediaengine {

uint16_t readBe16(const uint8_t* p) {
    return uint16_t(p[0] << 8 | p[1]);
}
uint32_t readBe32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
void writeBe16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v >> 8);
    p[1] = uint8_t(v);
}
void writeBe32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        p[i] = uint8_t(v >> (24 - 8 * i));
    }
}

std::optional<RtpPacketView> parseRtp(std::span<const uint8_t> packet) {
    if (packet.size() < kRtpHeaderBytes || (packet[0] >> 6) != 2) {
        return std::nullopt;
    }
    const bool padding = (packet[0] & 0x20) != 0;
    const bool extension = (packet[0] & 0x10) != 0;
    const size_t csrc_count = packet[0] & 0x0F;
    RtpPacketView view;
    view.header.marker = (packet[1] & 0x80) != 0;
    view.header.payload_type = packet[1] & 0x7F;
    view.header.sequence = readBe16(&packet[2]);
    view.header.timestamp = readBe32(&packet[4]);
    view.header.ssrc = readBe32(&packet[8]);
    // CSRC identifiers are skipped, not kept: with two of them the payload starts at byte 20.
    size_t start = kRtpHeaderBytes + 4 * csrc_count;
    size_t end = packet.size();
    if (start > end) {
        return std::nullopt;
    }
    if (extension) {
        if (end - start < 4) {
            return std::nullopt;
        }
        // The extension header is 4 bytes, and its second half gives the body length in words. The
        // whole extension is skipped.
        const size_t words = readBe16(&packet[start + 2]);
        if (end - start - 4 < 4 * words) {
            return std::nullopt;
        }
        start += 4 + 4 * words;
    }
    if (padding) {
        // The last byte counts the padding bytes, itself included. Padding may take the whole
        // payload and leave it empty, but it may not reach into the header or the extension.
        const size_t pad = packet[end - 1];
        if (pad == 0 || pad > end - start) {
            return std::nullopt;
        }
        end -= pad;
    }
    view.payload = packet.subspan(start, end - start);
    return view;
}

size_t writeRtp(const RtpHeader& header, std::span<const uint8_t> payload, std::span<uint8_t> out) {
    if (out.size() < kRtpHeaderBytes || out.size() - kRtpHeaderBytes < payload.size()) {
        return 0;
    }
    // Version 2, with the padding, extension and CSRC bits all clear.
    out[0] = 0x80;
    out[1] = uint8_t((header.marker ? 0x80 : 0) | (header.payload_type & 0x7F));
    writeBe16(&out[2], header.sequence);
    writeBe32(&out[4], header.timestamp);
    writeBe32(&out[8], header.ssrc);
    // Skipped for an empty payload, whose data pointer may be null.
    if (!payload.empty()) {
        std::memcpy(out.data() + kRtpHeaderBytes, payload.data(), payload.size());
    }
    return kRtpHeaderBytes + payload.size();
}

std::optional<TelephoneEvent> parseTelephoneEvent(std::span<const uint8_t> payload) {
    if (payload.size() < kTelephoneEventBytes) {
        return std::nullopt;
    }
    TelephoneEvent event;
    event.event = payload[0];
    // Bit 0x40 of the second byte is neither read nor written.
    event.end = (payload[1] & 0x80) != 0;
    event.volume = payload[1] & 0x3F;
    event.duration = readBe16(&payload[2]);
    return event;
}

void writeTelephoneEvent(const TelephoneEvent& event,
                         std::span<uint8_t, kTelephoneEventBytes> out) {
    out[0] = event.event;
    out[1] = uint8_t((event.end ? 0x80 : 0) | (event.volume & 0x3F));
    writeBe16(&out[2], event.duration);
}

namespace {
// A key's index in this string is its event code: '#' is 11 and 'F' is 16.
constexpr std::string_view kEventKeys = "0123456789*#ABCDF";
}

int telephoneEventOf(char key) {
    const auto at = kEventKeys.find(key);
    return at == std::string_view::npos ? -1 : int(at);
}

char keyOfTelephoneEvent(uint8_t event) {
    // Codes past 16, such as 20, map to '\0'.
    return event < kEventKeys.size() ? kEventKeys[event] : '\0';
}

}  // namespace orvane::mediaengine
