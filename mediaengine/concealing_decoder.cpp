/*
 * Wraps a codec's decodeFrames with spandsp packet-loss concealment: each successful decode feeds
 * the history that conceal later repeats and fades into a gap.
 */
#include <cstdint>
// spandsp's headers use the fixed-width types without including them.
#include <spandsp/telephony.h>

#include <spandsp/plc.h>

#include "mediaengine/codec.h"

namespace orvane::mediaengine {

struct ConcealingDecoder::Plc {
    plc_state_t* state = plc_init(nullptr);
    ~Plc() { plc_free(state); }
};

ConcealingDecoder::ConcealingDecoder() : plc_(std::make_unique<Plc>()) {}
ConcealingDecoder::~ConcealingDecoder() = default;

int ConcealingDecoder::decode(std::span<const uint8_t> payload, std::span<int16_t> out) {
    const int n = decodeFrames(payload, out);
    // Only decodes that produced samples enter the history; a failed decode (-1) or an empty one
    // leaves it unchanged.
    if (n > 0 && plc_->state != nullptr) {
        plc_rx(plc_->state, out.data(), n);
    }
    return n;
}

void ConcealingDecoder::conceal(std::span<int16_t> out) {
    // If plc_init failed there is no history to draw on, so the gap is filled with silence.
    if (plc_->state == nullptr) {
        std::fill(out.begin(), out.end(), int16_t{0});
        return;
    }
    plc_fillin(plc_->state, out.data(), int(out.size()));
}

}  // namespace orvane::mediaengine
