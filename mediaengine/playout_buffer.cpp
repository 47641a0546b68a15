/*
 * Feeds RTP audio payloads through a speexdsp jitter buffer and turns them back into speaker
 * samples. put, on the network thread, sizes each payload with a decoder kept only for that in
 * sizers_, rebases its timestamp and queues it under mutex_. pull, on the audio thread, takes
 * packets out in order and decodes them with its own decoders_ outside the lock. It fills gaps by
 * concealment or silence and gathers the samples in pcm_, so frames and packets may differ in
 * length.
 */
#include "mediaengine/playout_buffer.h"

#include <speex/speex_jitter.h>

#include <algorithm>

#include "mediaengine/rtp_packet.h"

namespace orvane::mediaengine {
namespace {

constexpr int kMaxSpan = 8000;  // one second
// Timestamp used as the buffer's zero: the jitter buffer reads timestamps as signed distances.
constexpr uint32_t kTimestampOrigin = 1u << 20;

}  // namespace

PlayoutBuffer::PlayoutBuffer(DecoderFactory factory, Settings settings)
    : factory_(std::move(factory)), jitter_(jitter_buffer_init(80)), settings_(settings) {
    // scratch_ must hold the longest span put accepts, since pull decodes and conceals into it.
    scratch_.resize(kMaxSpan);
}

PlayoutBuffer::~PlayoutBuffer() {
    if (jitter_ != nullptr) {
        jitter_buffer_destroy(jitter_);
    }
}

void PlayoutBuffer::setSettings(Settings settings) {
    std::lock_guard lock(mutex_);
    settings_ = settings;
}

bool PlayoutBuffer::put(uint32_t timestamp, uint8_t payload_type,
                        std::span<const uint8_t> payload) {
    std::lock_guard lock(mutex_);
    if (jitter_ == nullptr || payload.empty()) {
        return false;
    }
    auto sizer = sizers_.find(payload_type);
    if (sizer == sizers_.end()) {
        auto decoder = factory_(payload_type);
        if (!decoder) {
            return false;
        }
        sizer = sizers_.emplace(payload_type, std::move(decoder)).first;
    }
    // The span is the payload's length in samples; a span of 0 or more than one second is refused
    // before it reaches the queue.
    const int span = sizer->second->samplesIn(payload.size());
    if (span <= 0 || span > kMaxSpan) {
        return false;
    }
    // The first packet after construction or reset fixes the base from which later timestamps are
    // measured.
    if (!started_) {
        started_ = true;
        base_timestamp_ = timestamp;
    }
    spx_int32_t available = 0;
    jitter_buffer_ctl(jitter_, JITTER_BUFFER_GET_AVAILABLE_COUNT, &available);
    // Never let a backlog grow past the configured delay: drop it and start afresh.
    if (int64_t(available) * span > settings_.max_delay_samples) {
        jitter_buffer_reset(jitter_);
        base_timestamp_ = timestamp;
    }
    JitterBufferPacket packet{};
    packet.data = reinterpret_cast<char*>(const_cast<uint8_t*>(payload.data()));
    packet.len = spx_uint32_t(payload.size());
    // Unsigned arithmetic keeps the distance right across an RTP timestamp wrap; a packet 160
    // samples older than the base maps to the origin minus 160 instead of near 2^32.
    packet.timestamp = timestamp - base_timestamp_ + kTimestampOrigin;
    packet.span = spx_uint32_t(span);
    packet.user_data = payload_type;
    jitter_buffer_put(jitter_, &packet);
    return true;
}

void PlayoutBuffer::reset() {
    std::lock_guard lock(mutex_);
    if (jitter_ != nullptr) {
        jitter_buffer_reset(jitter_);
    }
    started_ = false;
}

AudioDecoder* PlayoutBuffer::decoderFor(int payload_type) {
    auto found = decoders_.find(payload_type);
    if (found == decoders_.end()) {
        auto decoder = factory_(payload_type);
        if (!decoder) {
            return nullptr;
        }
        found = decoders_.emplace(payload_type, std::move(decoder)).first;
    }
    return found->second.get();
}

void PlayoutBuffer::pull(std::span<int16_t> frame) {
    // Each pass adds one packet's or one gap's samples. With 80-sample frames and 160-sample
    // packets, one pass serves two pulls, and the second pull takes its samples straight from
    // pcm_.
    while (pcm_.size() < frame.size()) {
        char buffer[kMaxPacketBytes];
        JitterBufferPacket packet{};
        packet.data = buffer;
        packet.len = sizeof(buffer);
        int status = JITTER_BUFFER_MISSING;
        bool conceal = true;
        {
            std::lock_guard lock(mutex_);
            if (!started_ || jitter_ == nullptr) {
                std::fill(frame.begin(), frame.end(), int16_t{0});
                return;
            }
            spx_int32_t offset = 0;
            // It asks for span_samples_, the length of the last decoded packet (160 until one
            // decodes), and ticks once for each get so the buffer's clock moves on.
            status = jitter_buffer_get(jitter_, &packet, span_samples_, &offset);
            jitter_buffer_tick(jitter_);
            conceal = settings_.conceal_loss;
        }
        if (status == JITTER_BUFFER_OK) {
            AudioDecoder* decoder = decoderFor(int(packet.user_data));
            const int n =
                decoder == nullptr
                    ? -1
                    : decoder->decode({reinterpret_cast<uint8_t*>(buffer), packet.len}, scratch_);
            if (n > 0) {
                pcm_.insert(pcm_.end(), scratch_.begin(), scratch_.begin() + n);
                span_samples_ = n;
                last_decoder_ = decoder;
                continue;
            }
        }
        // A missing or undecodable packet leaves a gap as long as the last decoded one. The
        // decoder that last decoded conceals it, or it stays silent when concealment is off or
        // nothing has decoded yet.
        const std::span<int16_t> gap(scratch_.data(), size_t(span_samples_));
        if (conceal && last_decoder_ != nullptr) {
            last_decoder_->conceal(gap);
        } else {
            std::fill(gap.begin(), gap.end(), int16_t{0});
        }
        pcm_.insert(pcm_.end(), gap.begin(), gap.end());
        std::lock_guard lock(mutex_);
        ++concealed_frames_;
    }
    // pcm_ now holds at least frame.size() samples; any beyond that stay for the next pull.
    std::copy_n(pcm_.begin(), frame.size(), frame.begin());
    pcm_.erase(pcm_.begin(), pcm_.begin() + long(frame.size()));
}

uint32_t PlayoutBuffer::concealedFrames() const {
    std::lock_guard lock(mutex_);
    return concealed_frames_;
}

}  // namespace orvane::mediaengine
