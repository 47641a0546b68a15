/*
 * Keeps per-stream receive counters for RTCP report blocks. onPacket extends the 16-bit sequence
 * number with a cycle count, counts packets and updates a scaled interarrival jitter. makeBlock
 * turns that state into a block and remembers what it reported, so the next block's fraction lost
 * covers only the packets since.
 */
#include "mediaengine/rtp_statistics.h"

#include <algorithm>
#include <cstdlib>

namespace orvane::mediaengine {
namespace {
// Forward steps under kMaxDropout count as progress. Packets up to kMaxMisorder behind the highest
// count as late.
constexpr uint16_t kMaxDropout = 3000;
constexpr uint16_t kMaxMisorder = 100;
}  // namespace

void ReceiveStatistics::onPacket(uint16_t sequence, uint32_t timestamp, uint32_t arrival) {
    if (!started_) {
        started_ = true;
        max_sequence_ = sequence;
        base_sequence_ = sequence;
        cycles_ = 0;
    } else {
        // The difference is taken modulo 65536, so a wraparound reads as a small step: with max
        // 65530, sequence 5 gives delta 11 and, because 5 < 65530, a new cycle.
        const uint16_t delta = uint16_t(sequence - max_sequence_);
        if (delta < kMaxDropout) {
            if (sequence < max_sequence_) {
                cycles_ += 65536;
            }
            max_sequence_ = sequence;
        } else if (delta <= uint16_t(65535 - kMaxMisorder)) {
            // A jump too large to be loss: the sender restarted; count from here.
            reset();
            // After reset, have_transit_ is false, so this packet only seeds the transit and adds
            // no jitter.
            started_ = true;
            max_sequence_ = sequence;
            base_sequence_ = sequence;
        }
        // Otherwise a late or duplicate packet: counted, sequence state unchanged.
    }
    ++received_;
    const uint32_t transit = arrival - timestamp;
    if (have_transit_) {
        const int32_t d = int32_t(transit - last_transit_);
        const uint32_t magnitude = uint32_t(std::abs(d));
        // The jitter is kept times 16: J += |D| - (J + 8) / 16, the integer form of J += (|D| - J)
        // / 16.
        jitter_ += magnitude - ((jitter_ + 8) >> 4);
    }
    last_transit_ = transit;
    have_transit_ = true;
}

int32_t ReceiveStatistics::cumulativeLost() const {
    if (!started_) {
        return 0;
    }
    // Example: base 100, highest 109 and 8 received give 10 - 8 = 2. Duplicates can make the
    // result negative.
    const int64_t expected = int64_t(extendedHighest()) - base_sequence_ + 1;
    return int32_t(expected - received_);
}

RtcpReportBlock ReceiveStatistics::makeBlock(uint32_t ssrc, uint32_t last_sr,
                                             uint32_t delay_since_last_sr) {
    RtcpReportBlock block;
    block.ssrc = ssrc;
    block.cumulative_lost = cumulativeLost();
    block.highest_sequence = extendedHighest();
    block.jitter = jitter();
    block.last_sr = last_sr;
    block.delay_since_last_sr = delay_since_last_sr;
    const uint32_t expected = started_ ? extendedHighest() - base_sequence_ + 1 : 0;
    // These are differences since the previous call, so a second call with no packets in between
    // reports a fraction of 0.
    const int64_t expected_interval = int64_t(expected) - expected_prior_;
    const int64_t received_interval = int64_t(received_) - received_prior_;
    expected_prior_ = expected;
    received_prior_ = received_;
    const int64_t lost_interval = expected_interval - received_interval;
    if (expected_interval > 0 && lost_interval > 0) {
        // The lost share in 1/256 units: 5 lost of 50 expected gives 1280 / 50 = 25.
        block.fraction_lost =
            uint8_t(std::min<int64_t>(255, (lost_interval << 8) / expected_interval));
    }
    return block;
}

}  // namespace orvane::mediaengine
