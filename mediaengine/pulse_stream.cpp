#include "mediaengine/pulse_stream.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

namespace orvane::mediaengine {
namespace {

constexpr auto kOpenTimeout = std::chrono::seconds(2);
// A server that takes or gives no audio for this long counts as gone. Longer than the two
// seconds an idle null sink runs ahead before it serves its first stream.
constexpr auto kStallTimeout = std::chrono::seconds(3);
// Closing lets queued audio play out, as long as a stalled server may take to go on.
constexpr auto kDrainTimeout = kStallTimeout;
// Capture arrives two frames at a time. Playback keeps eight frames at the server, about what
// desktop softphones keep, and is asked for five at a time: one wake-up per 20 ms and per 50 ms
// (each wake-up costs more than the audio work it does), with room for a busy machine.
constexpr uint32_t kCaptureFragmentFrames = 2;
constexpr uint32_t kPlaybackTargetFrames = 8;
constexpr uint32_t kPlaybackRequestFrames = 5;
// Our side of each stream. Capture keeps a burst whole (an idle null sink renders two seconds
// at once for its monitor); a reader that stops reading loses the oldest audio beyond three
// seconds. A writer that runs ahead waits for room, so playback adds at most 60 ms here.
constexpr size_t kCaptureQueueFrames = 300;
constexpr size_t kPlaybackQueueFrames = 6;
// A call gets the captured frames no faster than real time, with room for a fragment that came
// late: a source that renders seconds ahead at once (an idle one starting up) then reaches the
// far end at its pace instead of in one burst the far end cannot take.
constexpr auto kDeliverAhead = std::chrono::milliseconds(20);
constexpr auto kDeliverCatchUp = std::chrono::milliseconds(40);

class PulseStream final : public AudioCapture, public AudioPlayback {
  public:
    PulseStream(std::shared_ptr<PulseConnection> connection, bool capture,
                const AudioFormat& format)
        : connection_(std::move(connection)),
          pa_(connection_->pa()),
          capture_(capture),
          format_(format),
          frame_samples_(size_t(std::max(1, format.frame_samples))) {}
    ~PulseStream() override { close(); }
    PulseStream(const PulseStream&) = delete;
    PulseStream& operator=(const PulseStream&) = delete;

    bool open(const std::string& device, std::string* error);
    bool read(std::span<int16_t> frame) override;
    bool write(std::span<const int16_t> frame) override;
    bool startPulling(AudioCapture& capture, Deliver deliver, Fill fill) override;
    void stopPulling() override;

  private:
    static void onStateChange(pa_stream* stream, void* self);
    static void onReadable(pa_stream* stream, size_t bytes, void* self);
    static void onWritable(pa_stream* stream, size_t bytes, void* self);
    static void onDrained(pa_stream* stream, int success, void* self);
    // Under the mainloop lock: gives the server up to wanted samples (at least what it is
    // still owed) from the queue; what the queue lacks is owed.
    void handOver(size_t wanted);
    // Under the mainloop lock: gives the server the frames it asked for, made by fill_.
    void pullFrames(size_t samples);
    // Under the mainloop lock: queues captured samples (null data: a gap of silence).
    void takeCaptured(const void* data, size_t samples);
    // Under the mainloop lock: hands the whole frames captured to deliver_, at real-time pace.
    void deliverFrames();
    void drain();
    void close();
    bool good() const { return PA_STREAM_IS_GOOD(state_); }

    const std::shared_ptr<PulseConnection> connection_;
    const PulseLibrary& pa_;
    const bool capture_;
    const AudioFormat format_;
    const size_t frame_samples_;
    pa_stream* stream_ = nullptr;  // changed under the mainloop lock
    // Under the mainloop lock.
    std::vector<int16_t> frames_;  // audio on its way between the server and the caller
    bool closing_ = false;
    Fill fill_;
    Deliver deliver_;
    PulseStream* capture_partner_ = nullptr;  // the capture whose deliver_ runs with fill_
    std::chrono::steady_clock::time_point delivered_until_;  // real time the frames delivered span

    std::mutex mutex_;  // guards the fields below between the mainloop thread and the caller
    std::condition_variable changed_;
    pa_stream_state_t state_ = PA_STREAM_CREATING;
    std::deque<int16_t> queue_;
    size_t owed_ = 0;  // samples the server asked for before there was audio to give
    bool drained_ = false;
};

bool PulseStream::open(const std::string& device, std::string* error) {
    const pa_sample_spec sample_format{PA_SAMPLE_S16LE, uint32_t(format_.sample_rate_hz), 1};
    const uint32_t frame_bytes = uint32_t(frame_samples_ * sizeof(int16_t));
    pa_buffer_attr attr{};
    attr.maxlength = uint32_t(-1);
    attr.tlength = uint32_t(-1);
    attr.prebuf = uint32_t(-1);
    attr.minreq = uint32_t(-1);
    attr.fragsize = uint32_t(-1);
    const char* name = device.empty() ? nullptr : device.c_str();
    // No timing updates are asked for: nothing here needs them, and each costs a wake-up.
    const auto flags = PA_STREAM_ADJUST_LATENCY;
    int result = -1;
    {
        PulseConnection::Lock lock(*connection_);
        stream_ = pa_.stream_new(connection_->context(), capture_ ? "Microphone" : "Call",
                                 &sample_format, nullptr);
        if (stream_ != nullptr) {
            pa_.stream_set_state_callback(stream_, onStateChange, this);
            if (capture_) {
                attr.fragsize = frame_bytes * kCaptureFragmentFrames;
                pa_.stream_set_read_callback(stream_, onReadable, this);
                result = pa_.stream_connect_record(stream_, name, &attr, flags);
            } else {
                attr.tlength = frame_bytes * kPlaybackTargetFrames;
                attr.minreq = frame_bytes * kPlaybackRequestFrames;
                // Starts once the first request is answered, whatever the server made of tlength.
                attr.prebuf = attr.minreq;
                pa_.stream_set_write_callback(stream_, onWritable, this);
                result = pa_.stream_connect_playback(stream_, name, &attr, flags, nullptr, nullptr);
            }
        }
    }
    bool ready = false;
    bool answered = true;
    if (result >= 0) {
        std::unique_lock lock(mutex_);
        answered = changed_.wait_for(lock, kOpenTimeout,
                                     [this] { return state_ == PA_STREAM_READY || !good(); });
        ready = state_ == PA_STREAM_READY;
    }
    if (!ready && error != nullptr) {
        *error = answered ? connection_->lastError() : "the PulseAudio server does not answer";
    }
    return ready;
}

bool PulseStream::read(std::span<int16_t> frame) {
    std::unique_lock lock(mutex_);
    const bool filled = changed_.wait_for(lock, kStallTimeout,
                                          [&] { return !good() || queue_.size() >= frame.size(); });
    if (!capture_ || !filled || !good()) {
        return false;
    }
    std::copy_n(queue_.begin(), frame.size(), frame.begin());
    queue_.erase(queue_.begin(), queue_.begin() + std::ptrdiff_t(frame.size()));
    return true;
}

bool PulseStream::write(std::span<const int16_t> frame) {
    const size_t room = std::max(kPlaybackQueueFrames * frame_samples_, frame.size());
    {
        std::unique_lock lock(mutex_);
        const bool has_room = changed_.wait_for(lock, kStallTimeout, [&] {
            return !good() || queue_.size() + frame.size() <= std::max(room, owed_);
        });
        if (capture_ || !has_room || !good()) {
            return false;
        }
        queue_.insert(queue_.end(), frame.begin(), frame.end());
        if (owed_ == 0) {
            return true;
        }
    }
    // The server asked for audio the queue did not have: it goes out at once. Only a writer
    // that falls behind the server's pace pays this wake-up of the mainloop thread.
    PulseConnection::Lock lock(*connection_);
    if (!closing_) {
        handOver(0);
    }
    return true;
}

void PulseStream::onStateChange(pa_stream* stream, void* self) {
    auto* that = static_cast<PulseStream*>(self);
    const pa_stream_state_t state = that->pa_.stream_get_state(stream);

    {
        std::lock_guard lock(that->mutex_);
        that->state_ = state;
    }
    that->changed_.notify_all();
}

void PulseStream::onReadable(pa_stream* stream, size_t, void* self) {
    auto* that = static_cast<PulseStream*>(self);
    const void* data = nullptr;
    size_t bytes = 0;
    while (that->pa_.stream_peek(stream, &data, &bytes) == 0 && bytes > 0) {
        that->takeCaptured(data, bytes / sizeof(int16_t));
        that->pa_.stream_drop(stream);
    }
    if (that->deliver_) {
        that->deliverFrames();
    }
    that->changed_.notify_all();
}

void PulseStream::takeCaptured(const void* data, size_t samples) {
    std::lock_guard lock(mutex_);
    if (data != nullptr) {
        const auto* first = static_cast<const int16_t*>(data);
        queue_.insert(queue_.end(), first, first + samples);
    } else {
        queue_.insert(queue_.end(), samples, int16_t{0});
    }
    const size_t limit = kCaptureQueueFrames * frame_samples_;
    if (queue_.size() > limit) {
        queue_.erase(queue_.begin(), queue_.end() - std::ptrdiff_t(limit));
    }
}

void PulseStream::deliverFrames() {
    using namespace std::chrono;
    const auto frame_time =
        microseconds(frame_samples_ * 1'000'000 / size_t(format_.sample_rate_hz));
    const auto now = steady_clock::now();
    delivered_until_ = std::max(delivered_until_, now - kDeliverCatchUp);
    frames_.resize(frame_samples_);
    for (; delivered_until_ < now + kDeliverAhead; delivered_until_ += frame_time) {
        {
            std::lock_guard lock(mutex_);
            if (queue_.size() < frame_samples_) {
                return;
            }
            const auto end = queue_.begin() + std::ptrdiff_t(frame_samples_);
            std::copy(queue_.begin(), end, frames_.begin());
            queue_.erase(queue_.begin(), end);
        }
        deliver_(frames_);
    }
}

void PulseStream::onWritable(pa_stream*, size_t bytes, void* self) {
    auto* that = static_cast<PulseStream*>(self);
    if (that->closing_) {
        return;
    }
    if (that->fill_) {
        that->pullFrames(bytes / sizeof(int16_t));
    } else {
        that->handOver(bytes / sizeof(int16_t));
    }
}

void PulseStream::pullFrames(size_t samples) {
    // A capture that rendered ahead goes on while its source waits for real time to catch up.
    if (capture_partner_ != nullptr) {
        capture_partner_->deliverFrames();
    }
    // Whole frames, at least what was asked: the server takes a little more than it asked for.
    const size_t frames = (samples + frame_samples_ - 1) / frame_samples_;
    frames_.resize(frames * frame_samples_);
    if (frames_.empty()) {
        return;
    }
    fill_(frames_);
    pa_.stream_write(stream_, frames_.data(), frames_.size() * sizeof(int16_t), nullptr, 0,
                     PA_SEEK_RELATIVE);
}

bool PulseStream::startPulling(AudioCapture& capture, Deliver deliver, Fill fill) {
    auto* microphone = dynamic_cast<PulseStream*>(&capture);
    if (capture_ || microphone == nullptr || !microphone->capture_ ||
        microphone->connection_ != connection_ || !deliver || !fill) {
        return false;
    }
    PulseConnection::Lock lock(*connection_);
    size_t owed = 0;
    {
        std::lock_guard guard(mutex_);
        if (!good() || closing_) {
            return false;
        }
        // What the server asked for before now is answered at once, with silence; queued audio
        // is dropped.
        owed = owed_;
        owed_ = 0;
        queue_.clear();
    }
    microphone->deliver_ = std::move(deliver);
    capture_partner_ = microphone;
    fill_ = std::move(fill);
    if (owed > 0) {
        const std::vector<int16_t> silence(owed, 0);
        pa_.stream_write(stream_, silence.data(), silence.size() * sizeof(int16_t), nullptr, 0,
                         PA_SEEK_RELATIVE);
    }
    return true;
}

void PulseStream::stopPulling() {
    PulseConnection::Lock lock(*connection_);
    fill_ = nullptr;
    if (capture_partner_ != nullptr) {
        capture_partner_->deliver_ = nullptr;
        capture_partner_ = nullptr;
    }
}

void PulseStream::handOver(size_t wanted) {
    auto& out = frames_;
    {
        std::lock_guard lock(mutex_);
        wanted = std::max(wanted, owed_);
        const size_t n = std::min(wanted, queue_.size());
        out.assign(queue_.begin(), queue_.begin() + std::ptrdiff_t(n));
        queue_.erase(queue_.begin(), queue_.begin() + std::ptrdiff_t(n));
        owed_ = wanted - n;
    }
    changed_.notify_all();
    if (!out.empty()) {
        pa_.stream_write(stream_, out.data(), out.size() * sizeof(int16_t), nullptr, 0,
                         PA_SEEK_RELATIVE);
    }
}

void PulseStream::onDrained(pa_stream*, int, void* self) {
    auto* that = static_cast<PulseStream*>(self);
    {
        std::lock_guard lock(that->mutex_);
        that->drained_ = true;
    }
    that->changed_.notify_all();
}

// Lets what was written play out before the stream goes, within a bound.
void PulseStream::drain() {
    pa_operation* operation = nullptr;
    {
        PulseConnection::Lock lock(*connection_);
        closing_ = true;
        if (pa_.stream_get_state(stream_) != PA_STREAM_READY) {
            return;
        }
        std::vector<int16_t> rest;
        {
            std::lock_guard guard(mutex_);
            rest.assign(queue_.begin(), queue_.end());
            queue_.clear();
        }
        if (!rest.empty()) {
            pa_.stream_write(stream_, rest.data(), rest.size() * sizeof(int16_t), nullptr, 0,
                             PA_SEEK_RELATIVE);
        }
        operation = pa_.stream_drain(stream_, onDrained, this);
    }
    if (operation == nullptr) {
        return;
    }
    {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, kDrainTimeout, [this] { return drained_ || !good(); });
    }
    PulseConnection::Lock lock(*connection_);
    if (pa_.operation_get_state(operation) == PA_OPERATION_RUNNING) {
        pa_.operation_cancel(operation);
    }
    pa_.operation_unref(operation);
}

void PulseStream::close() {
    if (stream_ == nullptr) {
        return;
    }
    if (!capture_) {
        drain();
    }
    PulseConnection::Lock lock(*connection_);
    fill_ = nullptr;
    deliver_ = nullptr;
    pa_.stream_set_state_callback(stream_, nullptr, nullptr);
    pa_.stream_set_read_callback(stream_, nullptr, nullptr);
    pa_.stream_set_write_callback(stream_, nullptr, nullptr);
    if (pa_.stream_get_state(stream_) == PA_STREAM_READY ||
        pa_.stream_get_state(stream_) == PA_STREAM_CREATING) {
        pa_.stream_disconnect(stream_);
    }
    pa_.stream_unref(stream_);
    stream_ = nullptr;
}

}  // namespace

std::unique_ptr<AudioCapture> openPulseCapture(std::shared_ptr<PulseConnection> connection,
                                               const std::string& device, const AudioFormat& format,
                                               std::string* error) {
    auto stream = std::make_unique<PulseStream>(std::move(connection), true, format);
    if (!stream->open(device, error)) {
        return nullptr;
    }
    return stream;
}

std::unique_ptr<AudioPlayback> openPulsePlayback(std::shared_ptr<PulseConnection> connection,
                                                 const std::string& device,
                                                 const AudioFormat& format, std::string* error) {
    auto stream = std::make_unique<PulseStream>(std::move(connection), false, format);
    if (!stream->open(device, error)) {
        return nullptr;
    }
    return stream;
}

}  // namespace orvane::mediaengine
