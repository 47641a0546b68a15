#pragma once
// The voice engine of a call: the media library binding, the one media channel, the codec
// choice, DTMF, volume and mute, and the scrambling of every RTP and RTCP packet.
// The SIP engine calls it from its worker thread only.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "media/abstract_voice_engine.h"
#include "media/main_voice_engine.h"
#include "media/rtp_channel_storage.h"

namespace orvane::media {

struct VoiceEngineConfig {
    int g723_packet_time_ms = 60;
    int decode_value = 250;  // jitter buffer depth in ms
    int codec_index = 2;
    bool only_selected_codec = false;
    int low_port = 30000;
    int high_port = 60000;
    // Where a failed start is noted; empty: log.txt in the user's state folder.
    std::filesystem::path log_file;
    // Runs on a media thread when the far end sends a telephone event, so that whoever reports
    // them (TakeReceivedDtmf) need not poll. Must return at once.
    std::function<void()> on_received_dtmf;
};

class RTPVoiceEngine final : public AbstractVoiceEngine {
  public:
    explicit RTPVoiceEngine(VoiceEngineConfig config = {});
    ~RTPVoiceEngine() override;
    RTPVoiceEngine(const RTPVoiceEngine&) = delete;
    RTPVoiceEngine& operator=(const RTPVoiceEngine&) = delete;

    int SetPorts(int sip_port, int first_port, int range_port) override;
    int Initialize() override;
    int Shutdown() override;
    int CreateChannel(int& port) override;
    int DeleteChannelAt(int index) override;
    int DeleteChannel(int id) override;
    int SendDtmf(int id, int key, int ignored) override;
    int SetSpeakerVolume(int volume) override;
    int GetSpeakerVolume() override;
    int SetMicVolume(int volume) override;
    int GetMicVolume() override;
    int SetDuplexMode(int mode) override;
    int SetDuplexOptionB(int flag) override;
    int SetDuplexOptionA(int flag) override;
    int SetMute(int ignored, int flag) override;

    int OpenDevices(const std::string& device_name);
    int StartMedia(const std::string& remote_address, int remote_port,
                   const std::string& codec_name);
    int StopMedia();
    int Dtmf(int key);
    // The key ('0'-'9', '*', '#', 'A'-'D', 'F') of the latest telephone event the far end sent
    // since the previous call, 0 when none arrived. Events closer together than the calls are
    // reported once, as the latest.
    char TakeReceivedDtmf();
    void SetPacketTime(int ms) { g723_packet_time_ms_ = ms; }
    void SetDecodeValue(int value) { decode_value_ = value; }
    void SetPortRange(int low, int high);
    void SetTunnel(bool on) { tunnel_ = on; }

    // The library name of a codec-table payload, recorded as the current call's payload; null
    // (and nothing recorded) for a payload outside the table.
    const char* LookupPayload(int payload);
    int currentPayload() const { return current_payload_; }

    // The payload list of the SDP this engine offers, or answers with.
    std::string SdpPayloadList(bool answer) const;

    bool initialized() const { return initialized_; }
    bool muted() const { return muted_; }
    int firstPort() const { return first_port_; }
    int lowPort() const { return low_port_; }
    int highPort() const { return high_port_; }
    // The library channel of the current call, -1 when there is none.
    int libraryChannel() const { return library_channel_; }

  private:
    static void OnTelephoneEvent(void* self, int channel);
    int ChangeDuplex(void (*change)(TSRealDuplexParams&, int), int value);
    void WriteStartFailure(int channel) const;

    const VoiceEngineConfig config_;
    CMainVoiceEngine main_;
    RTPChannelStorage storage_;
    int sip_port_ = 5060;
    int first_port_ = 30000;
    int low_port_ = 30000;
    int high_port_ = 60000;
    bool library_open_ = false;  // TS_Init called and not yet matched by TS_Exit
    bool initialized_ = false;
    bool muted_ = false;
    bool tunnel_ = false;
    int g723_packet_time_ms_;
    int decode_value_;
    int library_channel_ = -1;
    int current_payload_ = -1;
    uint32_t dtmf_events_taken_ = 0;  // telephone events of the current channel already reported
    // The channel whose packets the scrambling callbacks transform; read on library threads.
    std::atomic<int> current_channel_{-1};
};

}  // namespace orvane::media
