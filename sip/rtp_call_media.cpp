/*
 * Adapts the RTP voice engine to the CallMedia interface. The constructor builds the engine from a
 * VoiceSetup, initializes it and then applies port range, packet time and decode value again; the
 * destructor shuts it down. Every CallMedia call is forwarded unchanged. The factory creates one
 * instance per setup and tries to open the sound devices only when the setup asks for it,
 * reporting the outcome through its flag.
 */
#include "media/rtp_voice_engine.h"
#include "sip/call_media.h"

namespace orvane::sip {
namespace {

class RtpCallMedia final : public CallMedia {
  public:
    explicit RtpCallMedia(const VoiceSetup& setup) : engine_(Config(setup)) {
        engine_.Initialize();
        engine_.SetDuplexOptionB(1);
        engine_.SetPortRange(setup.lowPort, setup.highPort);
        engine_.SetPacketTime(setup.ptime);
        engine_.SetDecodeValue(setup.decodeValue);
    }
    ~RtpCallMedia() override { engine_.Shutdown(); }

    bool OpenDevices(const std::string& name) { return engine_.OpenDevices(name) == 0; }

    bool Initialized() const override { return engine_.initialized(); }
    int CreateChannel(int& port) override { return engine_.CreateChannel(port); }
    int StartMedia(const std::string& address, int port, const std::string& codecName) override {
        return engine_.StartMedia(address, port, codecName);
    }
    int StopMedia() override { return engine_.StopMedia(); }
    int Dtmf(int key) override { return engine_.Dtmf(key); }
    char TakeReceivedDtmf() override { return engine_.TakeReceivedDtmf(); }
    int SetSpeakerVolume(int volume) override { return engine_.SetSpeakerVolume(volume); }
    int SetMicVolume(int volume) override { return engine_.SetMicVolume(volume); }
    void SetTunnel(bool on) override { engine_.SetTunnel(on); }

  private:
    // Copies the port range, packet time, decode value and DTMF callback into the engine config,
    // so the engine has them from construction on.
    static media::VoiceEngineConfig Config(const VoiceSetup& setup) {
        media::VoiceEngineConfig config;
        config.low_port = setup.lowPort;
        config.high_port = setup.highPort;
        config.g723_packet_time_ms = setup.ptime;
        config.decode_value = setup.decodeValue;
        config.on_received_dtmf = setup.onReceivedDtmf;
        return config;
    }

    media::RTPVoiceEngine engine_;
};

}  // namespace

CallMediaFactory RtpCallMediaFactory() {
    return [](const VoiceSetup& setup, bool* soundDevice) -> std::unique_ptr<CallMedia> {
        auto media = std::make_unique<RtpCallMedia>(setup);
        // When openDevices is false, no open is attempted and the device is reported as not
        // opened.
        const bool opened = setup.openDevices && media->OpenDevices(setup.deviceName);
        if (soundDevice != nullptr) {
            *soundDevice = opened;
        }
        // The media object is returned even when the devices failed to open, so a call can still
        // get a CallMedia without a sound device.
        return media;
    };
}

}  // namespace orvane::sip
