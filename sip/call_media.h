#pragma once
// What the SIP engine asks of the voice engine: one media channel per call, DTMF and volumes.
// The phone uses the RTP voice engine; tests may put a recording stand-in in its place.

#include <functional>
#include <memory>
#include <string>

namespace orvane::sip {

class CallMedia {
  public:
    virtual ~CallMedia() = default;
    virtual bool Initialized() const = 0;
    // Creates the call's channel on the requested local RTP port; writes back the port used.
    virtual int CreateChannel(int& port) = 0;
    virtual int StartMedia(const std::string& address, int port, const std::string& codecName) = 0;
    virtual int StopMedia() = 0;
    // key 0 to 9, 10 for "*", 11 for "#".
    virtual int Dtmf(int key) = 0;
    // The key of the latest telephone event the far end sent since the previous call ('0'-'9',
    // '*', '#', 'A'-'D', 'F'), 0 when none arrived. VoiceSetup::onReceivedDtmf tells when.
    virtual char TakeReceivedDtmf() { return 0; }
    virtual int SetSpeakerVolume(int volume) = 0;
    virtual int SetMicVolume(int volume) = 0;
    virtual void SetTunnel(bool on) = 0;
};

struct VoiceSetup {
    std::string deviceName;
    int lowPort = 30000;
    int highPort = 60000;
    int ptime = 60;
    int decodeValue = 250;
    bool openDevices = false;  // a device index of 0 or more was configured
    // Runs on a media thread when a telephone event arrives; TakeReceivedDtmf then has it.
    std::function<void()> onReceivedDtmf;
};

// Makes an initialised voice engine; soundDevice is set when its devices opened.
using CallMediaFactory =
    std::function<std::unique_ptr<CallMedia>(const VoiceSetup& setup, bool* soundDevice)>;

// The RTP voice engine on the media library.
CallMediaFactory RtpCallMediaFactory();

}  // namespace orvane::sip
