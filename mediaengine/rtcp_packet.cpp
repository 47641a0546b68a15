/*
 * Builds and parses RTCP compound packets. buildRtcpReport writes a sender or receiver report part
 * and then a source description part carrying one CNAME. buildRtcpBye writes a lone BYE part. Each
 * part starts with a four-byte placeholder, its body is appended a word at a time, and finishPart
 * fills in the header last, once the part's size is known. parseRtcp walks the parts of a received
 * compound, keeps each report part as an RtcpReport with its blocks, notes a BYE and steps over
 * every other part type.
 */
#include "mediaengine/rtcp_packet.h"

#include <algorithm>

#include "mediaengine/rtp_packet.h"

namespace orvane::mediaengine {
namespace {

constexpr uint8_t kSenderReport = 200;
constexpr uint8_t kReceiverReport = 201;
constexpr uint8_t kSourceDescription = 202;
constexpr uint8_t kBye = 203;
constexpr size_t kBlockBytes = 24;
constexpr size_t kSenderInfoBytes = 20;

void append32(std::vector<uint8_t>& out, uint32_t v) {
    out.resize(out.size() + 4);
    writeBe32(out.data() + out.size() - 4, v);
}

// Writes the common header of a part starting at start, its length taken from out's size.
void finishPart(std::vector<uint8_t>& out, size_t start, uint8_t count, uint8_t type) {
    // Version 2 goes in the top two bits. count is masked to five bits, so callers cap it at 31.
    out[start] = uint8_t(0x80 | (count & 0x1F));
    out[start + 1] = type;
    // The length field counts 32-bit words minus one: an 8-byte receiver report with no blocks
    // gets 1, and a 52-byte sender report with one block gets 12. Parts must therefore be whole
    // words.
    writeBe16(&out[start + 2], uint16_t((out.size() - start) / 4 - 1));
}

void appendBlock(std::vector<uint8_t>& out, const RtcpReportBlock& block) {
    append32(out, block.ssrc);
    // Clamped to the 24-bit signed range before masking, so -1 goes out as 0xFFFFFF and a count
    // past 8388607 saturates instead of wrapping.
    const uint32_t lost =
        uint32_t(std::clamp(block.cumulative_lost, -0x800000, 0x7FFFFF)) & 0xFFFFFF;
    append32(out, uint32_t(block.fraction_lost) << 24 | lost);
    append32(out, block.highest_sequence);
    append32(out, block.jitter);
    append32(out, block.last_sr);
    append32(out, block.delay_since_last_sr);
}

RtcpReportBlock readBlock(const uint8_t* p) {
    RtcpReportBlock block;
    block.ssrc = readBe32(p);
    block.fraction_lost = p[4];
    // The low 24 bits of the second word, sign-extended by hand: 0xFFFFFF becomes 0xFFFFFF -
    // 0x1000000 = -1.
    int32_t lost = int32_t(readBe32(p + 4) & 0xFFFFFF);
    if (lost & 0x800000) {
        lost -= 0x1000000;
    }
    block.cumulative_lost = lost;
    block.highest_sequence = readBe32(p + 8);
    block.jitter = readBe32(p + 12);
    block.last_sr = readBe32(p + 16);
    block.delay_since_last_sr = readBe32(p + 20);
    return block;
}

}  // namespace

std::vector<uint8_t> buildRtcpReport(const RtcpReport& report, const std::string& cname) {
    // Four zero bytes hold the header until finishPart writes it.
    std::vector<uint8_t> out(4);
    append32(out, report.ssrc);
    if (report.sender) {
        append32(out, uint32_t(report.sender->ntp_timestamp >> 32));
        append32(out, uint32_t(report.sender->ntp_timestamp));
        append32(out, report.sender->rtp_timestamp);
        append32(out, report.sender->packet_count);
        append32(out, report.sender->octet_count);
    }
    // Blocks beyond 31 are dropped because the count field has five bits.
    const size_t count = std::min<size_t>(report.blocks.size(), 31);
    for (size_t i = 0; i < count; ++i) {
        appendBlock(out, report.blocks[i]);
    }
    finishPart(out, 0, uint8_t(count), report.sender ? kSenderReport : kReceiverReport);

    // Every append above adds four bytes, so the SDES part starts on a word boundary and the
    // padding loop below also leaves it whole words.
    const size_t sdes = out.size();
    out.resize(out.size() + 4);
    append32(out, report.ssrc);
    const size_t name_length = std::min<size_t>(cname.size(), 255);
    out.push_back(1);  // CNAME
    out.push_back(uint8_t(name_length));
    // Example: a 3-byte CNAME gives 8 + 2 + 3 = 13 bytes, and three zeros bring it to 16, a length
    // field of 3.
    out.insert(out.end(), cname.begin(), cname.begin() + long(name_length));
    // The item list ends with at least one zero byte, padded to a word.
    do {
        out.push_back(0);
    } while (out.size() % 4 != 0);
    finishPart(out, sdes, 1, kSourceDescription);
    return out;
}

std::vector<uint8_t> buildRtcpBye(uint32_t ssrc) {
    std::vector<uint8_t> out(4);
    append32(out, ssrc);
    finishPart(out, 0, 1, kBye);
    return out;
}

std::optional<RtcpCompound> parseRtcp(std::span<const uint8_t> packet) {
    RtcpCompound compound;
    size_t at = 0;
    // Anything shorter than one part header plus its SSRC is rejected outright.
    if (packet.size() < 8) {
        return std::nullopt;
    }
    while (at < packet.size()) {
        // Each part needs a full header and version 2. One bad part rejects the whole compound.
        if (packet.size() - at < 4 || (packet[at] >> 6) != 2) {
            return std::nullopt;
        }
        const size_t part_bytes = (size_t(readBe16(&packet[at + 2])) + 1) * 4;
        if (part_bytes > packet.size() - at) {
            return std::nullopt;
        }
        size_t body = part_bytes;
        if (packet[at] & 0x20) {
            // With the padding bit set, the last byte of the part counts the padding bytes. A
            // count of zero, or one that reaches into the four header bytes, is rejected.
            const size_t pad = packet[at + part_bytes - 1];
            if (pad == 0 || pad > part_bytes - 4) {
                return std::nullopt;
            }
            body -= pad;
        }
        const uint8_t* p = &packet[at];
        const size_t count = p[0] & 0x1F;
        const uint8_t type = p[1];
        if (type == kSenderReport || type == kReceiverReport) {
            // A receiver report has 8 fixed bytes (header and SSRC), and a sender report adds 20
            // bytes of sender info. Then come count blocks of 24 bytes each, and the body left
            // after padding must hold all of them.
            const size_t fixed = 8 + (type == kSenderReport ? kSenderInfoBytes : 0);
            if (body < fixed + count * kBlockBytes) {
                return std::nullopt;
            }
            RtcpReport report;
            report.ssrc = readBe32(p + 4);
            if (type == kSenderReport) {
                RtcpSenderInfo info;
                info.ntp_timestamp = uint64_t(readBe32(p + 8)) << 32 | readBe32(p + 12);
                info.rtp_timestamp = readBe32(p + 16);
                info.packet_count = readBe32(p + 20);
                info.octet_count = readBe32(p + 24);
                report.sender = info;
            }
            for (size_t i = 0; i < count; ++i) {
                report.blocks.push_back(readBlock(p + fixed + i * kBlockBytes));
            }
            compound.reports.push_back(std::move(report));
        } else if (type == kBye) {
            compound.bye = true;
        }
        at += part_bytes;
    }
    return compound;
}

}  // namespace orvane::mediaengine
