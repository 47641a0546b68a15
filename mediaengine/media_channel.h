#pragma once
// One voice channel: microphone to encoder to RTP, RTP to jitter buffer to decoder to speaker,
// RTCP reports both ways, telephone events, and the packet transforms of the program.
//
// Threads: the audio thread (capture, send, playout) and the network thread (receive, RTCP)
// run between start() and stop(); every other method may be called from any thread. When the
// playback device can run the call on a thread of its own that also captures, the microphone's
// frames are sent there as they come and the speaker's are made there (with the network input)
// as it asks; the audio and network threads then only watch over it.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "mediaengine/audio_device.h"
#include "mediaengine/audio_processing.h"
#include "mediaengine/codec.h"
#include "mediaengine/mediaengine.h"
#include "mediaengine/playout_buffer.h"
#include "mediaengine/rtp_packet.h"
#include "mediaengine/rtp_statistics.h"
#include "mediaengine/udp_socket.h"
#include "mediaengine/voice_controls.h"

namespace orvane::mediaengine {

constexpr int kTelephoneEventPayload = 101;
constexpr int kSampleRateHz = 8000;
constexpr int kAudioFrameSamples = 80;

// Opens the channel's devices again after they went away; null while they cannot be opened.
struct AudioDevices {
    std::function<std::unique_ptr<AudioCapture>()> capture;
    std::function<std::unique_ptr<AudioPlayback>()> playback;
};

class MediaChannel final {
  public:
    MediaChannel(int number, VoiceControls& controls);
    ~MediaChannel();
    MediaChannel(const MediaChannel&) = delete;
    MediaChannel& operator=(const MediaChannel&) = delete;

    int number() const { return number_; }

    // The encoder: codec from codecs by name (TS_ERR_NO_CODEC when unknown), packet size.
    int setEncoder(const TSEncoderParams& params, const std::vector<CodecSpec>& codecs);
    bool hasEncoder() const { return codec_.has_value(); }
    void setDecodeSettings(const TSDecodeSettings& settings);
    TSArsParams ars() const;
    void setArs(const TSArsParams& params);

    // Opens the sockets and starts both threads with the given audio devices.
    int start(const TSChannelConfig& config, std::vector<CodecSpec> codecs,
              std::unique_ptr<AudioCapture> capture, std::unique_ptr<AudioPlayback> playback,
              AudioDevices devices = {});
    // Sends a BYE, stops and joins the threads, closes the sockets. Safe to call twice.
    void stop();
    bool running() const { return running_; }

    int pushDtmf(char key, int duration_ms);
    TSChannelStats stats() const;

    // Sets up the receive side without sockets or threads (start() does this too); with
    // receiveRtp, receiveRtcp and playoutFrame it lets tests and fuzzers drive the channel.
    void configureReceive(const TSChannelConfig& config, std::vector<CodecSpec> codecs);
    // The speaker side of one audio frame.
    void playoutFrame(std::span<int16_t> frame);
    // Handles one datagram as the network thread does; arrival defaults to now.
    void receiveRtp(std::span<const uint8_t> datagram, const sockaddr_in& from,
                    std::chrono::system_clock::time_point arrival = {});
    void receiveRtcp(std::span<const uint8_t> datagram);

  private:
    struct PendingEvent {
        uint8_t event;
        uint32_t duration_samples;
    };

    void audioLoop();
    // Runs the call on the speaker's thread until the channel stops (true) or the devices stop
    // doing their part (false).
    bool runOnSpeakerThread();
    void onCapturedFrame(std::span<int16_t> mic);
    void onSpeakerFrames(std::span<int16_t> speaker);
    // Parks the network thread while the speaker's thread takes in the datagrams, or wakes it.
    void setOnSpeakerThread(bool on);
    // The two halves of one audio frame: the microphone's way out and the speaker's audio.
    void sendCaptured(std::span<int16_t> mic);
    void fillSpeaker(std::span<int16_t> speaker);
    void networkLoop();
    // Takes in every datagram waiting on the sockets and sends the RTCP report when it is due.
    void pumpNetwork();
    // Files one parsed RTP packet; true when it was the first of a new telephone event.
    bool takeRtp(const RtpPacketView& packet, const sockaddr_in& from,
                 std::chrono::system_clock::time_point arrival);
    std::chrono::seconds rtcpInterval() const;
    void sendAudio(std::span<const int16_t> frame);
    bool sendEventPacket(int packet_samples);
    void sendRtp(const RtpHeader& header, std::span<const uint8_t> payload);
    void sendRtcpReport();
    void sendPacket(int kind, std::span<const uint8_t> packet);
    // Runs the receive transform; empty when the packet is to be dropped.
    std::optional<std::vector<uint8_t>> untransform(int kind, std::span<const uint8_t> packet);
    std::unique_ptr<AudioDecoder> makeDecoder(int payload_type) const;

    const int number_;
    VoiceControls& controls_;

    // Set before start(), read-only while running.
    std::optional<CodecSpec> codec_;
    int packet_samples_ = 160;
    TSArsParams ars_{};
    TSChannelConfig config_{};
    std::vector<CodecSpec> codecs_;
    std::unique_ptr<UdpSocket> rtp_socket_;
    std::unique_ptr<UdpSocket> rtcp_socket_;
    std::unique_ptr<PlayoutBuffer> playout_;
    PlayoutBuffer::Settings playout_settings_;

    // Audio thread only.
    std::unique_ptr<AudioCapture> capture_;
    std::unique_ptr<AudioPlayback> playback_;
    AudioDevices devices_;
    std::unique_ptr<AudioEncoder> encoder_;
    std::unique_ptr<AudioProcessing> processing_;
    std::vector<int16_t> speaker_;
    std::vector<int16_t> pending_samples_;
    uint16_t sequence_ = 0;
    uint32_t timestamp_ = 0;
    bool first_packet_ = true;
    std::optional<PendingEvent> event_;
    uint32_t event_timestamp_ = 0;
    uint32_t event_elapsed_ = 0;
    int event_end_repeats_ = 0;

    const uint32_t ssrc_;
    std::atomic<bool> running_{false};
    // Between the speaker's thread and the audio thread watching it.
    std::mutex watch_mutex_;
    std::condition_variable watch_changed_;
    std::atomic<uint64_t> captured_frames_{0};
    std::atomic<uint64_t> played_frames_{0};
    bool on_speaker_thread_ = false;  // under watch_mutex_
    // Held while taking in datagrams, by whichever thread does it.
    std::mutex network_mutex_;
    std::chrono::steady_clock::time_point next_report_{};  // under network_mutex_
    std::thread audio_thread_;
    std::thread network_thread_;

    mutable std::mutex mutex_;  // guards the fields below
    std::deque<PendingEvent> dtmf_queue_;
    sockaddr_in remote_rtp_{};
    sockaddr_in remote_rtcp_{};
    ReceiveStatistics receive_stats_;
    TSChannelStats stats_{};
    uint32_t octets_sent_ = 0;
    bool have_remote_ssrc_ = false;
    uint32_t last_remote_timestamp_ = 0;
    uint32_t last_event_timestamp_ = 0;
    bool have_event_ = false;
    uint32_t last_sr_ = 0;
    std::chrono::steady_clock::time_point last_sr_arrival_{};
};

}  // namespace orvane::mediaengine
