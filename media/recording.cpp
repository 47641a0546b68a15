/*
 * Records a microphone sample into a fixed buffer and plays it back. StartRecording walks a format
 * preference table until the input device opens, then starts filling buffer_ and posts progress to
 * the window. StopRecording learns from the input how many bytes were captured. PlayRecording
 * plays exactly those bytes, in the same format, on the output with the same index. Starting
 * either action first stops both, and busy_ is true while an input or output stream is open.
 */
#include "media/recording.h"

#include <iterator>

namespace orvane::media {
namespace {

using namespace wave;

struct FormatAttempt {
    uint32_t rate_hz;
    uint16_t bits;
    uint16_t channels;
    uint32_t required_bit;  // 0: tried whatever the device lists
};

// In order of preference: the call rate first, then every standard format the device lists,
// then the 8000 Hz formats regardless of what it lists.
constexpr FormatAttempt kFormatAttempts[] = {
    {8000, 16, 1, 0},
    {11025, 8, 1, WAVE_FORMAT_1M08},
    {11025, 16, 1, WAVE_FORMAT_1M16},
    {22050, 8, 1, WAVE_FORMAT_2M08},
    {22050, 16, 1, WAVE_FORMAT_2M16},
    {44100, 8, 1, WAVE_FORMAT_4M08},
    {44100, 16, 1, WAVE_FORMAT_4M16},
    {11025, 8, 2, WAVE_FORMAT_1S08},
    {11025, 16, 2, WAVE_FORMAT_1S16},
    {22050, 8, 2, WAVE_FORMAT_2S08},
    {22050, 16, 2, WAVE_FORMAT_2S16},
    {44100, 8, 2, WAVE_FORMAT_4S08},
    {44100, 16, 2, WAVE_FORMAT_4S16},
    {8000, 16, 1, 0},
    {8000, 16, 2, 0},
    {8000, 8, 1, 0},
    {8000, 8, 2, 0},
};

}  // namespace

CRecording::CRecording(platform::MessageTarget* window, int device_index, WaveSystem& waves,
                       platform::MessageBoxService& boxes, std::string caption)
    : window_(window),
      device_index_(device_index),
      waves_(waves),
      boxes_(boxes),
      caption_(std::move(caption)) {}

CRecording::~CRecording() {
    StopRecording();
    StopPlayback();
}

bool CRecording::StartRecording(int device_index) {
    StopRecording();
    StopPlayback();
    device_index_ = device_index;
    const auto caps = waves_.inputCaps(device_index_);
    if (!caps) {
        return false;
    }
    std::unique_ptr<WaveIn> in;
    MMRESULT result = MMSYSERR_NOTSUPPORTED;
    // An entry whose bit is missing from the device's format mask is skipped; entries with bit 0
    // are tried on any device.
    for (const FormatAttempt& attempt : kFormatAttempts) {
        if (attempt.required_bit != 0 && (caps->formats & attempt.required_bit) == 0) {
            continue;
        }
        // format_ keeps the last attempted format, so after a successful open it is the
        // recording's format, which PlayRecording reuses.
        format_ = WaveFormat::pcm(attempt.rate_hz, attempt.bits, attempt.channels);
        result = waves_.openInput(device_index_, format_, &in);
        // Only a format the device does not take is worth another try.
        if (result != MMSYSERR_NOTSUPPORTED) {
            break;
        }
    }
    // Also false when every entry was skipped, since result then keeps its initial
    // MMSYSERR_NOTSUPPORTED.
    if (result != MMSYSERR_NOERROR || !in) {
        return false;
    }
    // Cleared so that a failed start leaves nothing to play back.
    recorded_ = 0;
    platform::MessageTarget* window = window_;
    // The input fills buffer_ in place; the byte count reaches the window as the lParam of
    // MM_WIM_DATA.
    result = in->start(buffer_, [window](size_t bytes) {
        platform::post(window, MM_WIM_DATA, 0, platform::LPARAM(bytes));
    });
    if (result != MMSYSERR_NOERROR) {
        boxes_.show({caption_, "Error waveInStart " + std::to_string(result),
                     platform::MessageBoxIcon::Error});
        return false;
    }
    in_ = std::move(in);
    busy_ = true;
    return true;
}

void CRecording::StopRecording() {
    if (in_) {
        // stop returns the number of bytes captured, which bounds what PlayRecording plays.
        recorded_ = in_->stop();
        in_.reset();
    }
    // Stays busy while playback is still open.
    busy_ = out_ != nullptr;
}

bool CRecording::PlayRecording() {
    StopRecording();
    StopPlayback();
    if (recorded_ == 0) {
        return false;
    }
    std::unique_ptr<WaveOut> out;
    if (waves_.openOutput(device_index_, format_, &out) != MMSYSERR_NOERROR) {
        return false;
    }
    // Copies only the recorded prefix: with 16000 bytes captured, the block holds bytes 0 to
    // 15999.
    auto block = std::make_shared<const std::vector<uint8_t>>(
        buffer_.begin(), buffer_.begin() + std::ptrdiff_t(recorded_));
    platform::MessageTarget* window = window_;
    // Played once, not looped. The completion carries no generation because only one playback
    // stream exists at a time.
    if (out->write(std::move(block), false,
                   [window] { platform::post(window, MM_WOM_DONE, 0, 0); }) != MMSYSERR_NOERROR) {
        return false;
    }
    out_ = std::move(out);
    busy_ = true;
    return true;
}

void CRecording::StopPlayback() {
    if (out_) {
        // Ends output before the stream object is released.
        out_->reset();
        out_.reset();
    }
    // Stays busy while a recording is still open.
    busy_ = in_ != nullptr;
}

}  // namespace orvane::media
