#pragma once
// What RTCP reports about a stream: sequence tracking, loss and interarrival jitter
// (RFC 3550 appendix A.1, A.3 and A.8), and what a sender has sent.

#include <cstdint>

#include "mediaengine/rtcp_packet.h"

namespace orvane::mediaengine {

class ReceiveStatistics final {
  public:
    // arrival is in timestamp units of the stream's clock.
    void onPacket(uint16_t sequence, uint32_t timestamp, uint32_t arrival);
    void reset() { *this = ReceiveStatistics(); }

    uint32_t received() const { return received_; }
    uint32_t extendedHighest() const { return cycles_ + max_sequence_; }
    int32_t cumulativeLost() const;
    uint32_t jitter() const { return jitter_ >> 4; }
    // A report block; advances the interval used for the fraction lost.
    RtcpReportBlock makeBlock(uint32_t ssrc, uint32_t last_sr, uint32_t delay_since_last_sr);

  private:
    bool started_ = false;
    uint16_t max_sequence_ = 0;
    uint32_t cycles_ = 0;
    uint32_t base_sequence_ = 0;
    uint32_t received_ = 0;
    uint32_t expected_prior_ = 0;
    uint32_t received_prior_ = 0;
    uint32_t jitter_ = 0;  // scaled by 16
    uint32_t last_transit_ = 0;
    bool have_transit_ = false;
};

}  // namespace orvane::mediaengine
