/*
 * Round-trip and rejection tests for the RTP and RTCP codecs, telephone-event payloads and receive
 * statistics. Each codec test either builds bytes with the library's writer and reads them back
 * with its parser, or hands the parser byte arrays that each break one header rule. The statistics
 * tests feed sequence numbers, RTP timestamps and arrival times to onPacket, then check the
 * counters and the report blocks derived from them.
 */
#include "mediaengine/rtp_packet.h"

#include <gtest/gtest.h>

#include <vector>

#include "mediaengine/rtcp_packet.h"
#include "mediaengine/rtp_statistics.h"

namespace orvane::mediaengine {
namespace {

TEST(RtpPacket, WrittenHeaderParsesBack) {
    RtpHeader header{true, 18, 0xFFFE, 0x89ABCDEF, 0x01020304};
    const uint8_t payload[] = {1, 2, 3, 4, 5};
    uint8_t out[64];
    const size_t length = writeRtp(header, payload, out);
    // The 12 header bytes plus the 5-byte payload give 17. The final call shows that a 16-byte
    // buffer is refused with 0 rather than written short.
    ASSERT_EQ(length, 17u);
    // 0x80 is version 2 with no padding, extension or CSRCs. The second byte carries the marker
    // bit 0x80 above payload type 18.
    EXPECT_EQ(out[0], 0x80);
    EXPECT_EQ(out[1], 0x80 | 18);
    const auto parsed = parseRtp({out, length});
    ASSERT_TRUE(parsed);
    EXPECT_TRUE(parsed->header.marker);
    EXPECT_EQ(parsed->header.payload_type, 18);
    EXPECT_EQ(parsed->header.sequence, 0xFFFE);
    EXPECT_EQ(parsed->header.timestamp, 0x89ABCDEFu);
    EXPECT_EQ(parsed->header.ssrc, 0x01020304u);
    EXPECT_EQ(std::vector<uint8_t>(parsed->payload.begin(), parsed->payload.end()),
              std::vector<uint8_t>(std::begin(payload), std::end(payload)));
    EXPECT_EQ(writeRtp(header, payload, {out, 16}), 0u);
}

TEST(RtpPacket, CsrcExtensionAndPaddingAreSkipped) {
    // V=2, P, X, CC=1; one CSRC; extension of one word; payload "AB"; two bytes of padding.
    const std::vector<uint8_t> packet = {0xB1, 0x00, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3,  // header
                                         9,    9,    9, 9,                          // CSRC
                                         0xBE, 0xDE, 0, 1, 7, 7, 7, 7,              // extension
                                         'A',  'B',  0, 2};                         // padding
    // To leave only "AB", the parser must skip 12 + 4 + 8 bytes and then drop as many trailing
    // bytes as the last byte names.
    const auto parsed = parseRtp(packet);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(std::string(parsed->payload.begin(), parsed->payload.end()), "AB");
}

TEST(RtpPacket, MalformedPacketsAreRefused) {
    // 0x8F claims 15 CSRCs with none present, and 0x90 announces a nine-word extension with no
    // body. The 0xA0 cases end in a padding count of zero, or of nine when only three bytes follow
    // the header.
    const std::vector<std::vector<uint8_t>> cases = {
        {},
        {0x80, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0},                 // short header
        {0x40, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3},              // version 1
        {0x8F, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3},              // CSRCs missing
        {0x90, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 9},  // extension too long
        {0xA0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 1, 2, 0},     // padding count 0
        {0xA0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 1, 2, 9},     // padding past payload
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_FALSE(parseRtp(cases[i])) << "case " << i;
    }
}

TEST(TelephoneEvent, KeysMapToEventCodesAndBack) {
    // An event code is the key's index in this string, so 'F' maps to 16. 'E' and code 200 lie
    // outside the table and give -1 and '\0'.
    const std::string keys = "0123456789*#ABCDF";
    for (size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(telephoneEventOf(keys[i]), int(i));
        EXPECT_EQ(keyOfTelephoneEvent(uint8_t(i)), keys[i]);
    }
    EXPECT_EQ(telephoneEventOf('E'), -1);
    EXPECT_EQ(keyOfTelephoneEvent(200), '\0');

    uint8_t bytes[kTelephoneEventBytes];
    writeTelephoneEvent({11, true, 10, 960}, bytes);
    // Byte 0 is the event, and byte 1 ORs the end bit 0x80 with 10. The duration 960 is 0x03C0 in
    // big-endian order. Three bytes are too few to parse.
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 4), (std::vector<uint8_t>{11, 0x8A, 0x03, 0xC0}));
    const auto event = parseTelephoneEvent(bytes);
    ASSERT_TRUE(event);
    EXPECT_EQ(event->event, 11);
    EXPECT_TRUE(event->end);
    EXPECT_EQ(event->duration, 960);
    EXPECT_FALSE(parseTelephoneEvent({bytes, 3}));
}

TEST(RtcpPacket, SenderReportWithBlockAndCnameParsesBack) {
    RtcpReport report;
    report.ssrc = 0x11223344;
    report.sender = RtcpSenderInfo{0x0102030405060708ULL, 1000, 50, 8000};
    // A cumulative loss of -3 checks that the signed field survives. 70000 is above 65535, so the
    // highest sequence must keep its cycle count.
    report.blocks.push_back({0x55667788, 25, -3, 70000, 12, 0xAABBCCDD, 65536});
    const auto bytes = buildRtcpReport(report, "me@host");
    ASSERT_EQ(bytes.size() % 4, 0u);
    // Packet type 200 is a sender report, chosen because sender info is present; without it the
    // builder emits 201.
    EXPECT_EQ(bytes[1], 200);
    const auto parsed = parseRtcp(bytes);
    ASSERT_TRUE(parsed);
    ASSERT_EQ(parsed->reports.size(), 1u);
    const auto& got = parsed->reports[0];
    EXPECT_EQ(got.ssrc, report.ssrc);
    ASSERT_TRUE(got.sender);
    EXPECT_EQ(got.sender->ntp_timestamp, report.sender->ntp_timestamp);
    EXPECT_EQ(got.sender->packet_count, 50u);
    ASSERT_EQ(got.blocks.size(), 1u);
    EXPECT_EQ(got.blocks[0].fraction_lost, 25);
    EXPECT_EQ(got.blocks[0].cumulative_lost, -3);
    EXPECT_EQ(got.blocks[0].highest_sequence, 70000u);
    EXPECT_EQ(got.blocks[0].last_sr, 0xAABBCCDDu);
}

TEST(RtcpPacket, ReceiverReportAndByeMakeACompound) {
    RtcpReport report;
    report.ssrc = 7;
    auto bytes = buildRtcpReport(report, "");
    EXPECT_EQ(bytes[1], 201);
    const auto bye = buildRtcpBye(7);
    // The BYE appended after the report makes a compound, which parses into one report plus the
    // bye flag.
    bytes.insert(bytes.end(), bye.begin(), bye.end());
    const auto parsed = parseRtcp(bytes);
    ASSERT_TRUE(parsed);
    EXPECT_TRUE(parsed->bye);
    ASSERT_EQ(parsed->reports.size(), 1u);
    EXPECT_FALSE(parsed->reports[0].sender);
}

TEST(RtcpPacket, MalformedCompoundsAreRefused) {
    RtcpReport report;
    report.ssrc = 7;
    report.blocks.resize(1);
    const auto good = buildRtcpReport(report, "x");
    auto truncated = good;
    truncated.resize(good.size() - 1);
    auto lying_count = good;
    // 0x80 | 5 keeps version 2 but clears the padding bit, and it claims five report blocks where
    // the length covers one.
    lying_count[0] = 0x80 | 5;  // five blocks announced, one present
    auto bad_padding = good;
    bad_padding[0] |= 0x20;
    // readBe16 of bytes 2-3 is the first packet's length in words minus one, so this index is its
    // last byte. Setting the padding bit and a count of 200 there makes the padding longer than
    // the packet.
    bad_padding[4 * (readBe16(&good[2]) + 1) - 1] = 200;
    for (const auto& packet :
         {truncated, lying_count, bad_padding, std::vector<uint8_t>(4, 0x80)}) {
        EXPECT_FALSE(parseRtcp(packet));
    }
}

TEST(ReceiveStatistics, CountsLossAcrossSequenceWrap) {
    ReceiveStatistics stats;
    uint32_t ts = 0;
    // Sequence numbers run 65530..65535 and then 0..9, 16 numbers across one wrap. Timestamps
    // advance 160 per number whether lost or not, and arrival equals the timestamp, so transit
    // never changes.
    for (uint16_t seq = 65530; seq != 10; ++seq) {
        ts += 160;
        if (seq == 65534 || seq == 3) {
            continue;  // lost
        }
        stats.onPacket(seq, ts, ts);
    }
    // One wrap adds 65536, so the highest number seen, 9, extends to 65545.
    EXPECT_EQ(stats.extendedHighest(), 65536u + 9);
    EXPECT_EQ(stats.cumulativeLost(), 2);
    const auto block = stats.makeBlock(1, 0, 0);
    // Two lost out of 16 expected, scaled to 256: 2 * 256 / 16 = 32.
    EXPECT_EQ(block.fraction_lost, 2 * 256 / 16);
    EXPECT_EQ(stats.jitter(), 0u);
    // Nothing lost since the last report.
    stats.onPacket(10, ts + 160, ts + 160);
    EXPECT_EQ(stats.makeBlock(1, 0, 0).fraction_lost, 0);
}

TEST(ReceiveStatistics, JitterFollowsArrivalVariation) {
    ReceiveStatistics stats;
    for (uint16_t seq = 0; seq < 200; ++seq) {
        const uint32_t ts = seq * 160u;
        // Arrival alternates between 0 and 80 samples after the timestamp, so every consecutive
        // pair differs in transit by 80.
        stats.onPacket(seq, ts, ts + (seq % 2 ? 80 : 0));
    }
    // A steady alternation of 80 samples converges to 80.
    EXPECT_NEAR(double(stats.jitter()), 80.0, 5.0);
}

}  // namespace
}  // namespace orvane::mediaengine
