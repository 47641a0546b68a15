/*
 * Runs one RTP call. Microphone frames are processed, encoded and sent as RTP or telephone-event
 * packets, while the speaker is filled from a playout buffer that received packets feed.
 * setEncoder must choose a codec before start(); start() binds RTP and RTCP on consecutive local
 * ports and launches an audio thread and a network thread. stop() joins both threads and then
 * sends an RTCP BYE. The audio thread first lets the playback device drive capture and playout
 * through callbacks, which also pump the network while the network thread waits on watch_changed_;
 * if a device stalls, it switches to blocking reads and writes. mutex_ guards state shared with
 * callers (remote addresses, stats, the DTMF queue, packet size), and watch_mutex_ guards the
 * speaker-thread flag.
 */
#include "mediaengine/media_channel.h"

#include <poll.h>
#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <numeric>
#include <random>

#include "mediaengine/file_audio.h"
#include "mediaengine/rtcp_packet.h"
#include "mediaengine/rtp_packet.h"

namespace orvane::mediaengine {
namespace {

// Bounds how long the network thread blocks in poll, so it notices running_ turning false within
// about 50 ms.
constexpr int kPollMs = 50;
// The final, end-flagged packet of each telephone event is sent this many times.
constexpr int kEventEndRepeats = 3;
// Event durations are capped at what the 16-bit duration field can hold.
constexpr uint32_t kMaxEventSamples = 0xFFFF;
// A timestamp jump beyond this (10 s) restarts playout rather than waiting for the gap.
constexpr uint32_t kTimestampJump = 10 * kSampleRateHz;
constexpr int kDefaultRtcpIntervalS = 5;
constexpr int kReopenFrames = 100;

uint32_t randomWord() {
    // One generator per thread, seeded once, so the random starting values need no lock.
    static thread_local std::mt19937 generator{std::random_device{}()};
    return uint32_t(generator());
}

uint64_t ntpNow() {
    using namespace std::chrono;
    const auto since_epoch = system_clock::now().time_since_epoch();
    const uint64_t seconds = uint64_t(duration_cast<std::chrono::seconds>(since_epoch).count());
    const uint64_t micros = uint64_t(duration_cast<microseconds>(since_epoch).count() % 1000000);
    // The high 32 bits are Unix seconds moved to NTP's 1900 epoch. The low 32 bits are the
    // microseconds as a binary fraction; for example, 500000 us becomes 0x80000000.
    return (seconds + 2208988800ULL) << 32 | (micros << 32) / 1000000;
}

// Arrival time in samples of the 8 kHz clock.
uint32_t arrivalSamples(std::chrono::system_clock::time_point arrival) {
    using namespace std::chrono;
    // 125 us per sample; the count wraps as RTP timestamps do.
    static_assert(1000000 % kSampleRateHz == 0);
    // Example: 1 s after the epoch is 8000 samples; the cast keeps only the low 32 bits.
    return uint32_t(duration_cast<microseconds>(arrival.time_since_epoch()).count() /
                    (1000000 / kSampleRateHz));
}

// Counts the frames a device has been lost and tries to open it again once a second.
template <typename Device>
void reopenWhenDue(std::unique_ptr<Device>& device, int& lost_frames,
                   const std::function<std::unique_ptr<Device>()>& open) {
    // lost_frames is -1 while the device works, so nothing is counted. Otherwise a reopen is tried
    // on every 100th call, and never when no opener was given.
    if (lost_frames < 0 || ++lost_frames % kReopenFrames != 0 || !open) {
        return;
    }
    if (auto reopened = open()) {
        device = std::move(reopened);
        lost_frames = -1;
    }
}

bool sameEndpoint(const sockaddr_in& a, const sockaddr_in& b) {
    // Compares only the IPv4 address and port, both in network byte order.
    return a.sin_addr.s_addr == b.sin_addr.s_addr && a.sin_port == b.sin_port;
}

}  // namespace

MediaChannel::MediaChannel(int number, VoiceControls& controls)
    : number_(number), controls_(controls), ssrc_(randomWord()) {
    // The sequence number and timestamp start from random values, like the SSRC.
    sequence_ = uint16_t(randomWord());
    timestamp_ = randomWord();
}

MediaChannel::~MediaChannel() {
    stop();
}

int MediaChannel::setEncoder(const TSEncoderParams& params, const std::vector<CodecSpec>& codecs) {
    if (running_) {
        // The packet size may change while running only when the codec stays the same.
        if (!codec_ || codec_->name != params.codec_name) {
            // While running, only a call naming the current codec gets through, and then only the
            // packet size changes.
            return TS_ERR_STATE;
        }
    }
    // strnlen keeps the name inside the fixed array even when it is not NUL-terminated.
    const std::string name(params.codec_name,
                           strnlen(params.codec_name, sizeof(params.codec_name)));
    const auto found = std::find_if(codecs.begin(), codecs.end(),
                                    [&](const CodecSpec& c) { return c.name == name; });
    if (found == codecs.end()) {
        return TS_ERR_NO_CODEC;
    }
    int samples = params.packet_samples > 0 ? params.packet_samples : found->default_packet_samples;
    // Whole codec frames and whole audio frames, at most 120 ms.
    const int unit = std::lcm(found->frame_samples, kAudioFrameSamples);
    // Rounded up to a multiple of unit, then held between one unit and 960 samples, or unit if
    // that is larger. With a unit of 160, a request of 200 becomes 320 and one of 2000 becomes
    // 960.
    samples = std::clamp((samples + unit - 1) / unit * unit, unit, std::max(unit, 960));
    if (running_) {
        // Picked up by the audio thread at the next packet boundary.
        std::lock_guard lock(mutex_);
        packet_samples_ = samples;
        return TS_OK;
    }
    // When not running, the codec itself is replaced; start() builds the encoder from it.
    codec_ = *found;
    packet_samples_ = samples;
    return TS_OK;
}

void MediaChannel::setDecodeSettings(const TSDecodeSettings& settings) {
    std::lock_guard lock(mutex_);
    // Held to 160 to 16000 samples, which is 20 ms to 2 s at 8 kHz.
    playout_settings_.max_delay_samples = std::clamp(settings.max_delay_samples, 160, 16000);
    playout_settings_.conceal_loss = settings.conceal_loss != 0;
    // Applied at once to a live buffer; otherwise kept for the buffer configureReceive creates.
    if (playout_) {
        playout_->setSettings(playout_settings_);
    }
}

TSArsParams MediaChannel::ars() const {
    std::lock_guard lock(mutex_);
    return ars_;
}

void MediaChannel::setArs(const TSArsParams& params) {
    std::lock_guard lock(mutex_);
    ars_ = params;
}

std::unique_ptr<AudioDecoder> MediaChannel::makeDecoder(int payload_type) const {
    // The first codec with a matching payload type wins; an unknown type yields null.
    for (const auto& codec : codecs_) {
        if (codec.payload_type == payload_type) {
            return codec.makeDecoder();
        }
    }
    return nullptr;
}

int MediaChannel::start(const TSChannelConfig& config, std::vector<CodecSpec> codecs,
                        std::unique_ptr<AudioCapture> capture,
                        std::unique_ptr<AudioPlayback> playback, AudioDevices devices) {
    if (running_) {
        return TS_ERR_STATE;
    }
    if (!codec_) {
        return TS_ERR_NO_CODEC;
    }
    // The port is held below 65535 because RTCP binds port+1.
    if (config.local_port <= 0 || config.local_port >= 65535 || !capture || !playback) {
        return TS_ERR_BAD_ARGUMENT;
    }
    config_ = config;
    // Forces the copied strings to end in a NUL before they are read as C strings.
    config_.remote_address[sizeof(config_.remote_address) - 1] = '\0';
    config_.local_address[sizeof(config_.local_address) - 1] = '\0';
    const auto remote = resolveIpv4(config_.remote_address, config_.remote_port);
    // RTCP goes to the port after the remote RTP port.
    const auto remote_rtcp = resolveIpv4(config_.remote_address, config_.remote_port + 1);
    if (!remote || !remote_rtcp) {
        return TS_ERR_BAD_ARGUMENT;
    }
    auto rtp_socket = std::make_unique<UdpSocket>(config_.local_address, config_.local_port);
    auto rtcp_socket = std::make_unique<UdpSocket>(config_.local_address, config_.local_port + 1);
    // Sockets and encoder are kept in locals and moved into members only after all of them have
    // succeeded.
    if (!rtp_socket->valid() || !rtcp_socket->valid()) {
        return TS_ERR_SOCKET;
    }
    auto encoder = codec_->makeEncoder();
    if (!encoder) {
        return TS_ERR_NO_CODEC;
    }
    // Must come before the threads start, because they pull from the playout buffer it creates.
    configureReceive(config_, std::move(codecs));
    encoder_ = std::move(encoder);
    rtp_socket_ = std::move(rtp_socket);
    rtcp_socket_ = std::move(rtcp_socket);
    capture_ = std::move(capture);
    playback_ = std::move(playback);
    devices_ = std::move(devices);
    processing_ =
        std::make_unique<AudioProcessing>(controls_.duplex(), kAudioFrameSamples, kSampleRateHz);
    {
        std::lock_guard lock(mutex_);
        remote_rtp_ = *remote;
        remote_rtcp_ = *remote_rtcp;
    }
    pending_samples_.clear();
    speaker_.assign(kAudioFrameSamples, 0);
    // The first RTCP report is due one interval after start.
    next_report_ = std::chrono::steady_clock::now() + rtcpInterval();
    first_packet_ = true;
    // Set before the threads launch, since their loops run only while it is true.
    running_ = true;
    audio_thread_ = std::thread([this] { audioLoop(); });
    network_thread_ = std::thread([this] { networkLoop(); });
    return TS_OK;
}

void MediaChannel::configureReceive(const TSChannelConfig& config, std::vector<CodecSpec> codecs) {
    config_ = config;
    codecs_ = std::move(codecs);
    std::lock_guard lock(mutex_);
    playout_ = std::make_unique<PlayoutBuffer>(
        [this](int payload_type) { return makeDecoder(payload_type); }, playout_settings_);
}

void MediaChannel::playoutFrame(std::span<int16_t> frame) {
    if (!playout_) {
        std::fill(frame.begin(), frame.end(), int16_t{0});
        return;
    }
    playout_->pull(frame);
}

void MediaChannel::stop() {
    // exchange lets only the first call after start go on; later calls, including the
    // destructor's, return here.
    if (!running_.exchange(false)) {
        return;
    }
    {
        // Wakes the audio thread if it is watching the speaker's thread.
        std::lock_guard lock(watch_mutex_);
    }
    // Also wakes the network thread if it is waiting while on_speaker_thread_ is set.
    watch_changed_.notify_all();
    if (audio_thread_.joinable()) {
        audio_thread_.join();
    }
    if (network_thread_.joinable()) {
        network_thread_.join();
    }
    // The BYE is sent after the threads are joined but before the sockets are released, because
    // sendPacket needs them.
    if (!config_.no_rtcp) {
        sendPacket(TS_PACKET_RTCP, buildRtcpBye(ssrc_));
    }
    capture_.reset();
    playback_.reset();
    rtp_socket_.reset();
    rtcp_socket_.reset();
}

int MediaChannel::pushDtmf(char key, int duration_ms) {
    const int event = telephoneEventOf(key);
    if (event < 0 || duration_ms <= 0) {
        return TS_ERR_BAD_ARGUMENT;
    }
    // Milliseconds become 8 kHz samples, capped at 65535: 100 ms gives 800 samples, while 10000 ms
    // is capped.
    const uint32_t samples =
        std::min<uint32_t>(uint32_t(duration_ms) * (kSampleRateHz / 1000), kMaxEventSamples);
    std::lock_guard lock(mutex_);
    // At most 64 keys can wait; further keys are refused and older ones are kept.
    if (dtmf_queue_.size() >= 64) {
        return TS_ERR_FULL;
    }
    dtmf_queue_.push_back({uint8_t(event), samples});
    return TS_OK;
}

TSChannelStats MediaChannel::stats() const {
    std::lock_guard lock(mutex_);
    TSChannelStats stats = stats_;
    // A negative cumulative loss is reported as zero.
    stats.packets_lost = uint32_t(std::max(0, receive_stats_.cumulativeLost()));
    stats.jitter_samples = receive_stats_.jitter();
    stats.concealed_frames = playout_ ? playout_->concealedFrames() : 0;
    return stats;
}

void MediaChannel::sendCaptured(std::span<int16_t> mic) {
    // Processing runs before gain and mute, so it sees the unscaled microphone; muting zeroes the
    // frame, but packets are still sent.
    processing_->processCapture(mic);
    applyGain(mic, controls_.mic_gain);
    if (controls_.mic_muted) {
        std::fill(mic.begin(), mic.end(), int16_t{0});
    }
    sendAudio(mic);
}

void MediaChannel::fillSpeaker(std::span<int16_t> speaker) {
    playoutFrame(speaker);
    applyGain(speaker, controls_.speaker_gain);
}

// The call's audio on the sound connection's thread: each microphone frame goes out as it is
// captured; the speaker's frames are made from what the network brought by then.
void MediaChannel::onCapturedFrame(std::span<int16_t> mic) {
    sendCaptured(mic);
    // These counters are what runOnSpeakerThread watches to tell whether the device still calls
    // back.
    ++captured_frames_;
}

void MediaChannel::onSpeakerFrames(std::span<int16_t> speaker) {
    // Incoming datagrams are drained first, so the frames below are made from the newest packets.
    pumpNetwork();
    constexpr size_t kFrame = kAudioFrameSamples;
    // Only whole audio frames are filled; a partial frame at the end of speaker is left untouched.
    for (size_t at = 0; at + kFrame <= speaker.size(); at += kFrame) {
        const auto frame = speaker.subspan(at, kFrame);
        fillSpeaker(frame);
        processing_->onPlayed(frame);
        ++played_frames_;
    }
}

bool MediaChannel::runOnSpeakerThread() {
    // If the device cannot drive both directions by callback, this returns false at once and
    // audioLoop falls back to blocking I/O.
    if (!playback_->startPulling(
            *capture_, [this](std::span<int16_t> mic) { onCapturedFrame(mic); },
            [this](std::span<int16_t> speaker) { onSpeakerFrames(speaker); })) {
        return false;
    }
    setOnSpeakerThread(true);
    // Watched four times a second. Once it has asked steadily for two seconds, a speaker that
    // stops asking for half a second is gone (it asks every 50 ms); before that, and for the
    // microphone, three seconds (an idle sink or source may start late and in bursts). Then the
    // devices are read and written here instead.
    constexpr auto kCheck = std::chrono::milliseconds(250);
    constexpr int kSteadyChecks = 8;
    constexpr int kSteadySpeakerStalledChecks = 2;
    constexpr int kStalledChecks = 12;
    int speaker_steady = 0;
    int speaker_stalled = 0;
    int microphone_stalled = 0;
    uint64_t played = 0;
    uint64_t captured = 0;
    const auto speakerGone = [&] {
        return speaker_stalled >=
               (speaker_steady >= kSteadyChecks ? kSteadySpeakerStalledChecks : kStalledChecks);
    };
    {
        std::unique_lock lock(watch_mutex_);
        while (running_ && !speakerGone() && microphone_stalled < kStalledChecks) {
            watch_changed_.wait_for(lock, kCheck);
            // A check with no new played frame counts as a stall, and any progress resets the
            // count. For example, after 8 active checks, 2 idle ones (0.5 s) end the watch; before
            // that it takes 12 (3 s).
            speaker_stalled = played_frames_ == played ? speaker_stalled + 1 : 0;
            speaker_steady = speaker_stalled == 0 ? speaker_steady + 1 : speaker_steady;
            microphone_stalled = captured_frames_ == captured ? microphone_stalled + 1 : 0;
            played = played_frames_;
            captured = captured_frames_;
        }
    }
    playback_->stopPulling();
    setOnSpeakerThread(false);
    // True means the channel was stopped; false means a device stalled and the caller should go on
    // with blocking I/O.
    return !running_;
}

void MediaChannel::setOnSpeakerThread(bool on) {
    {
        std::lock_guard lock(watch_mutex_);
        on_speaker_thread_ = on;
    }
    // Wakes the network thread so it suspends or resumes its own polling.
    watch_changed_.notify_all();
}

void MediaChannel::audioLoop() {
    ::pthread_setname_np(::pthread_self(), "orvane-audio");
    if (runOnSpeakerThread()) {
        return;
    }
    // From here the devices are read and written in turn; one that has stopped is replaced.
    std::vector<int16_t> mic(kAudioFrameSamples);
    const AudioFormat format{kSampleRateHz, kAudioFrameSamples};
    FileAudioBackend stand_in("", "");
    int capture_lost_frames = -1;  // -1 while the device works
    int playback_lost_frames = -1;
    while (running_) {
        // A device that went away is replaced by a silent, clock-paced one, and opened again
        // (or the default device) once a second until it is back.
        reopenWhenDue(capture_, capture_lost_frames, devices_.capture);
        if (!capture_->read(mic)) {
            capture_ = stand_in.openCapture("", format, nullptr);
            capture_lost_frames = 0;
            continue;
        }
        sendCaptured(mic);
        fillSpeaker(speaker_);
        reopenWhenDue(playback_, playback_lost_frames, devices_.playback);
        // A failed write still lets the frame reach processing below.
        if (!playback_->write(speaker_)) {
            playback_ = stand_in.openPlayback("", format, nullptr);
            playback_lost_frames = 0;
        }
        processing_->onPlayed(speaker_);
    }
}

void MediaChannel::sendAudio(std::span<const int16_t> frame) {
    // Frames build up until a packet's worth is buffered; packet_samples_ is read under the lock
    // because setEncoder may change it while running.
    pending_samples_.insert(pending_samples_.end(), frame.begin(), frame.end());
    int packet_samples = 0;
    {
        std::lock_guard lock(mutex_);
        packet_samples = packet_samples_;
        // A queued key starts only when no event is running, stamped with the timestamp of the
        // packet about to go out.
        if (!event_ && !dtmf_queue_.empty()) {
            event_ = dtmf_queue_.front();
            dtmf_queue_.pop_front();
            event_timestamp_ = timestamp_;
            event_elapsed_ = 0;
            event_end_repeats_ = 0;
        }
    }
    if (pending_samples_.size() < size_t(packet_samples)) {
        return;
    }
    const std::span<const int16_t> packet(pending_samples_.data(), size_t(packet_samples));
    // While an event runs, its packets replace audio packets, yet the buffered samples are still
    // consumed and the timestamp still advances.
    if (!(event_ && sendEventPacket(packet_samples))) {
        uint8_t payload[kMaxPacketBytes];
        const int length = encoder_->encode(packet, payload);
        // An encoder failure drops this packet, but the timestamp still advances below, leaving a
        // gap instead of a shift.
        if (length >= 0) {
            RtpHeader header;
            // The marker is set only on the first audio packet of the channel.
            header.marker = first_packet_;
            header.payload_type = uint8_t(codec_->payload_type);
            header.sequence = sequence_++;
            header.timestamp = timestamp_;
            header.ssrc = ssrc_;
            sendRtp(header, {payload, size_t(length)});
            first_packet_ = false;
        }
    }
    timestamp_ += uint32_t(packet_samples);
    pending_samples_.erase(pending_samples_.begin(), pending_samples_.begin() + packet_samples);
}

// Sends the next packet of the running telephone event in place of audio; false once it is over.
bool MediaChannel::sendEventPacket(int packet_samples) {
    // Once the end packet has gone out three times, the event is cleared and this packet carries
    // audio instead.
    if (event_end_repeats_ >= kEventEndRepeats) {
        event_.reset();
        return false;
    }
    // Example: with 160-sample packets and an 800-sample event, the durations run 160 to 800, and
    // the 800 packet is flagged as the end and sent three times.
    event_elapsed_ =
        std::min<uint32_t>(event_elapsed_ + uint32_t(packet_samples), kMaxEventSamples);
    TelephoneEvent event;
    event.event = event_->event;
    event.duration = uint16_t(std::min(event_elapsed_, event_->duration_samples));
    event.end = event_elapsed_ >= event_->duration_samples;
    RtpHeader header;
    // The marker is set only on the event's first packet, where elapsed equals one packet.
    header.marker = event_elapsed_ == uint32_t(packet_samples);
    header.payload_type = kTelephoneEventPayload;
    header.sequence = sequence_++;
    // Every packet of an event carries the timestamp at which the event began.
    header.timestamp = event_timestamp_;
    header.ssrc = ssrc_;
    uint8_t payload[kTelephoneEventBytes];
    writeTelephoneEvent(event, std::span<uint8_t, kTelephoneEventBytes>(payload));
    sendRtp(header, payload);
    if (event.end) {
        ++event_end_repeats_;
    }
    return true;
}

void MediaChannel::sendRtp(const RtpHeader& header, std::span<const uint8_t> payload) {
    uint8_t packet[kMaxPacketBytes];
    const size_t length = writeRtp(header, payload, packet);
    // A packet writeRtp could not build is dropped and not counted.
    if (length == 0) {
        return;
    }
    sendPacket(TS_PACKET_RTP, {packet, length});
    std::lock_guard lock(mutex_);
    ++stats_.packets_sent;
    // The octet count covers the payload only, not the RTP header.
    octets_sent_ += uint32_t(payload.size());
}

void MediaChannel::sendPacket(int kind, std::span<const uint8_t> packet) {
    const UdpSocket* socket = kind == TS_PACKET_RTP ? rtp_socket_.get() : rtcp_socket_.get();
    if (socket == nullptr) {
        return;
    }
    sockaddr_in to{};
    {
        std::lock_guard lock(mutex_);
        to = kind == TS_PACKET_RTP ? remote_rtp_ : remote_rtcp_;
    }
    // If the transform returns nonzero, its output replaces the packet, or the packet is dropped
    // when the reported length is out of range; if it returns zero, the packet is sent unchanged.
    if (config_.send_transform != nullptr) {
        std::vector<uint8_t> out(packet.size() + TS_TRANSFORM_HEADROOM);
        int out_len = int(out.size());
        if (config_.send_transform(config_.transform_context, number_, kind, packet.data(),
                                   int(packet.size()), out.data(), &out_len) != 0) {
            if (out_len <= 0 || out_len > int(out.size())) {
                return;
            }
            socket->sendTo({out.data(), size_t(out_len)}, to);
            return;
        }
    }
    socket->sendTo(packet, to);
}

std::optional<std::vector<uint8_t>> MediaChannel::untransform(int kind,
                                                              std::span<const uint8_t> packet) {
    if (config_.receive_transform == nullptr) {
        return std::vector<uint8_t>(packet.begin(), packet.end());
    }
    std::vector<uint8_t> out(packet.size() + TS_TRANSFORM_HEADROOM);
    int out_len = int(out.size());
    // Same rule on receive: zero keeps the datagram as it came, nonzero uses the output, and a
    // length out of range drops it.
    if (config_.receive_transform(config_.transform_context, number_, kind, packet.data(),
                                  int(packet.size()), out.data(), &out_len) == 0) {
        return std::vector<uint8_t>(packet.begin(), packet.end());
    }
    if (out_len <= 0 || out_len > int(out.size())) {
        return std::nullopt;
    }
    out.resize(size_t(out_len));
    return out;
}

void MediaChannel::receiveRtp(std::span<const uint8_t> datagram, const sockaddr_in& from,
                              std::chrono::system_clock::time_point arrival) {
    const auto plain = untransform(TS_PACKET_RTP, datagram);
    if (!plain) {
        return;
    }
    const auto packet = parseRtp(*plain);
    if (packet && takeRtp(*packet, from, arrival) && config_.on_telephone_event != nullptr) {
        // Outside the lock: the program may ask for the stats as soon as it hears of the event.
        config_.on_telephone_event(config_.event_context, number_);
    }
}

bool MediaChannel::takeRtp(const RtpPacketView& packet, const sockaddr_in& from,
                           std::chrono::system_clock::time_point arrival) {
    const RtpHeader& header = packet.header;
    std::lock_guard lock(mutex_);
    // With latching, the remote address follows the sender of incoming packets, and RTCP is aimed
    // at the port after it.
    if (config_.latch_remote && !sameEndpoint(from, remote_rtp_)) {
        remote_rtp_ = from;
        remote_rtcp_ = from;
        remote_rtcp_.sin_port = htons(uint16_t(ntohs(from.sin_port) + 1));
    }
    const bool new_source = have_remote_ssrc_ && header.ssrc != stats_.remote_ssrc;
    const uint32_t step = header.timestamp - last_remote_timestamp_;
    // A step of more than 10 s either way counts as a jump. Unsigned wraparound covers both
    // directions: a step back of 800 is 0xFFFFFCE0, but its negation, 800, is small, so it is not
    // a jump.
    const bool jump =
        have_remote_ssrc_ && step > kTimestampJump && uint32_t(-step) > kTimestampJump;
    if (new_source || jump) {
        // A new SSRC also restarts the receive statistics and the duplicate-event filter; a jump
        // only clears the playout buffer.
        if (new_source) {
            receive_stats_.reset();
            have_event_ = false;
        }
        if (playout_) {
            playout_->reset();
        }
    }
    have_remote_ssrc_ = true;
    stats_.remote_ssrc = header.ssrc;
    last_remote_timestamp_ = header.timestamp;
    ++stats_.packets_received;
    // A default time point means no arrival time was given, so the receipt time is used.
    if (arrival == std::chrono::system_clock::time_point{}) {
        arrival = std::chrono::system_clock::now();
    }
    receive_stats_.onPacket(header.sequence, header.timestamp, arrivalSamples(arrival));
    if (header.payload_type == kTelephoneEventPayload) {
        const auto event = parseTelephoneEvent(packet.payload);
        // Repeats of one event, which share its timestamp, are counted once; only the first one
        // returns true and so reaches the callback.
        if (!event || (have_event_ && header.timestamp == last_event_timestamp_)) {
            return false;
        }
        have_event_ = true;
        last_event_timestamp_ = header.timestamp;
        ++stats_.dtmf_events_received;
        stats_.last_dtmf_key = keyOfTelephoneEvent(event->event);
        return true;
    }
    if (playout_) {
        playout_->put(header.timestamp, header.payload_type, packet.payload);
    }
    return false;
}

void MediaChannel::receiveRtcp(std::span<const uint8_t> datagram) {
    const auto plain = untransform(TS_PACKET_RTCP, datagram);
    if (!plain) {
        return;
    }
    const auto compound = parseRtcp(*plain);
    if (!compound) {
        return;
    }
    std::lock_guard lock(mutex_);
    ++stats_.rtcp_received;
    for (const auto& report : compound->reports) {
        if (report.sender) {
            // The middle 32 bits of the NTP time, echoed in our next report block.
            last_sr_ = uint32_t(report.sender->ntp_timestamp >> 16);
            // Local arrival time, from which the next report's delay since the last sender report
            // is measured.
            last_sr_arrival_ = std::chrono::steady_clock::now();
        }
    }
}

void MediaChannel::sendRtcpReport() {
    RtcpReport report;
    report.ssrc = ssrc_;
    {
        std::lock_guard lock(mutex_);
        if (stats_.packets_sent > 0) {
            report.sender = RtcpSenderInfo{ntpNow(), timestamp_, stats_.packets_sent, octets_sent_};
        }
        if (have_remote_ssrc_) {
            uint32_t delay = 0;
            // Zero means no sender report has arrived yet, and the delay then stays zero.
            if (last_sr_ != 0) {
                const auto since = std::chrono::steady_clock::now() - last_sr_arrival_;
                // Delay in units of 1/65536 s; for example, 0.5 s gives 32768.
                delay =
                    uint32_t(std::chrono::duration_cast<std::chrono::microseconds>(since).count() *
                             65536 / 1000000);
            }
            report.blocks.push_back(receive_stats_.makeBlock(stats_.remote_ssrc, last_sr_, delay));
        }
        ++stats_.rtcp_sent;
    }
    // Built and sent outside the lock, with the SSRC inside the source description text.
    sendPacket(TS_PACKET_RTCP, buildRtcpReport(report, "orvane@" + std::to_string(ssrc_)));
}

std::chrono::seconds MediaChannel::rtcpInterval() const {
    return std::chrono::seconds(config_.rtcp_interval_s > 0 ? config_.rtcp_interval_s
                                                            : kDefaultRtcpIntervalS);
}

void MediaChannel::pumpNetwork() {
    // Serializes draining between the network thread and the speaker callback, which both call
    // this.
    std::lock_guard lock(network_mutex_);
    uint8_t buffer[kMaxPacketBytes * 2];
    sockaddr_in from{};
    std::chrono::system_clock::time_point arrival;
    // Each socket is drained until receive returns a negative count.
    for (int n; (n = rtp_socket_->receive(buffer, &from, &arrival)) >= 0;) {
        receiveRtp({buffer, size_t(n)}, from, arrival);
    }
    for (int n; (n = rtcp_socket_->receive(buffer, &from)) >= 0;) {
        receiveRtcp({buffer, size_t(n)});
    }
    if (!config_.no_rtcp && std::chrono::steady_clock::now() >= next_report_) {
        sendRtcpReport();
        // Advancing from the previous deadline, not from now, keeps reports on a fixed cadence.
        next_report_ += rtcpInterval();
    }
}

void MediaChannel::networkLoop() {
    ::pthread_setname_np(::pthread_self(), "orvane-rtp");
    while (running_) {
        {
            // While the audio device's thread takes in the datagrams this one only waits.
            std::unique_lock lock(watch_mutex_);
            if (on_speaker_thread_) {
                // After waking, the loop goes back to the top, so running_ is checked again before
                // polling.
                watch_changed_.wait(lock, [this] { return !running_ || !on_speaker_thread_; });
                continue;
            }
        }
        pollfd fds[2] = {{rtp_socket_->fd(), POLLIN, 0}, {rtcp_socket_->fd(), POLLIN, 0}};
        ::poll(fds, 2, kPollMs);
        // Runs whether or not poll saw data; pumpNetwork drains whatever is ready, possibly
        // nothing.
        pumpNetwork();
    }
}

}  // namespace orvane::mediaengine
