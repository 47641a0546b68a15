#pragma once
// RTCP sender and receiver reports with a CNAME (RFC 3550 section 6.4), compound packets.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace orvane::mediaengine {

struct RtcpReportBlock {
    uint32_t ssrc = 0;
    uint8_t fraction_lost = 0;
    int32_t cumulative_lost = 0;    // 24-bit signed on the wire
    uint32_t highest_sequence = 0;  // extended
    uint32_t jitter = 0;
    uint32_t last_sr = 0;
    uint32_t delay_since_last_sr = 0;  // 1/65536 s
};

struct RtcpSenderInfo {
    uint64_t ntp_timestamp = 0;
    uint32_t rtp_timestamp = 0;
    uint32_t packet_count = 0;
    uint32_t octet_count = 0;
};

struct RtcpReport {
    uint32_t ssrc = 0;
    std::optional<RtcpSenderInfo> sender;  // a sender report when set
    std::vector<RtcpReportBlock> blocks;   // at most 31
};

struct RtcpCompound {
    std::vector<RtcpReport> reports;
    bool bye = false;
};

// SR or RR followed by an SDES chunk with the CNAME (cut to 255 bytes).
std::vector<uint8_t> buildRtcpReport(const RtcpReport& report, const std::string& cname);
// A BYE for ssrc.
std::vector<uint8_t> buildRtcpBye(uint32_t ssrc);

// Null unless every part of the compound packet is well formed.
std::optional<RtcpCompound> parseRtcp(std::span<const uint8_t> packet);

}  // namespace orvane::mediaengine
