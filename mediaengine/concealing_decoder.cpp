// Concealment for decoders that have none of their own: the last pitch period is repeated and
// faded out over 60 ms, the usual way of hiding a lost packet of speech (as in G.711 Appendix I).
#include <algorithm>
#include <cstdlib>
#include <deque>

#include "mediaengine/codec.h"

namespace orvane::mediaengine {
namespace {

constexpr int kPitchMin = 40;   // 200 Hz
constexpr int kPitchMax = 120;  // 66 Hz
constexpr int kCorrelationSpan = 160;
constexpr size_t kHistory = kCorrelationSpan + kPitchMax;
constexpr int kFullLevelSamples = 80;  // the first 10 ms repeat at full level
constexpr int kFadeSamples = 400;      // then 50 ms of fading to silence

}  // namespace

struct ConcealingDecoder::Plc {
    std::deque<int16_t> history;  // the latest decoded audio
    std::vector<int16_t> period;  // the pitch period being repeated
    size_t phase = 0;
    int missing = 0;  // samples concealed since the last real audio

    void remember(std::span<const int16_t> audio) {
        history.insert(history.end(), audio.begin(), audio.end());
        while (history.size() > kHistory) {
            history.pop_front();
        }
        missing = 0;
    }

    // The lag that best repeats the last stretch of audio (least average magnitude difference).
    int pitch() const {
        const size_t end = history.size();
        int best = kPitchMin;
        long best_score = -1;
        for (int lag = kPitchMin; lag <= kPitchMax; ++lag) {
            long score = 0;
            for (size_t i = end - kCorrelationSpan; i < end; ++i) {
                score += std::abs(int(history[i]) - int(history[i - size_t(lag)]));
            }
            if (best_score < 0 || score < best_score) {
                best_score = score;
                best = lag;
            }
        }
        return best;
    }

    void fill(std::span<int16_t> out) {
        if (history.size() < kHistory) {
            std::fill(out.begin(), out.end(), int16_t{0});
            return;
        }
        if (missing == 0) {
            const int lag = pitch();
            period.assign(history.end() - lag, history.end());
            phase = 0;
        }
        for (auto& sample : out) {
            const int fade_at = missing - kFullLevelSamples;
            const int level = fade_at <= 0 ? kFadeSamples : std::max(0, kFadeSamples - fade_at);
            sample = int16_t(int(period[phase]) * level / kFadeSamples);
            phase = (phase + 1) % period.size();
            ++missing;
        }
    }
};

ConcealingDecoder::ConcealingDecoder() : plc_(std::make_unique<Plc>()) {}
ConcealingDecoder::~ConcealingDecoder() = default;

int ConcealingDecoder::decode(std::span<const uint8_t> payload, std::span<int16_t> out) {
    const int n = decodeFrames(payload, out);
    if (n > 0) {
        plc_->remember(out.first(size_t(n)));
    }
    return n;
}

void ConcealingDecoder::conceal(std::span<int16_t> out) {
    plc_->fill(out);
}

}  // namespace orvane::mediaengine
