#pragma once
// The main window's handle on SIP: it owns the SIP and control sockets and the engine, turns the
// window's requests into engine commands and returns at once. Main window thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/message_box.h"
#include "platform/message_target.h"
#include "sip/engine_config.h"
#include "sip/sip_engine.h"
#include "sip/udp_socket_data.h"

namespace orvane::sip {

struct ClientOptions {
    CallMediaFactory mediaFactory = RtpCallMediaFactory();
    std::function<NatFinding(const StunSettings&, int rtpPort)> findNat = FindNat;
    // The click-to-call control socket; tests that run beside a phone switch it off.
    bool controlSocket = true;
};

class CSIPClient final {
  public:
    CSIPClient(uint16_t localSipPort, platform::MessageTarget* window,
               platform::MessageBoxService& messageBoxes, ClientOptions options = {});
    ~CSIPClient();
    CSIPClient(const CSIPClient&) = delete;
    CSIPClient& operator=(const CSIPClient&) = delete;

    // 2 when the user ID, the PIN or the proxy host is empty; otherwise 0.
    int Start(const std::string& userId, const std::string& pin, const EngineConfig& config);
    // 0 when queued; 4 without stored credentials; 1 when an operator test is refused.
    int Call(const std::string& number, int codecIndex, bool testCall, bool operatorTest = false);
    // "0" to "9", "*" or "#"; false for anything else.
    bool SendDtmf(const std::string& key);
    void HangUp();
    void SetSpeakerVolume(int value);
    void SetMicVolume(int value);
    void Register(const std::string& numbers);
    void Answer();
    void Reject();
    void UnregisterAll();

    void SetTunnel(bool on) { engine_->SetTunnel(on); }
    void SetPtime(int ptime, int decodeValue) { engine_->SetPtime(ptime, decodeValue); }
    void SetOnlySelectedCodec(bool only) { engine_->SetOnlySelectedCodec(only); }
    void SetTunnelProfileValues(int profile, uint8_t prefixByte, int prefixCount, int shift) {
        engine_->SetTunnelProfileValues(profile, prefixByte, prefixCount, shift);
    }
    void SelectTunnelProfile(int profile) { engine_->SelectTunnelProfile(profile); }
    void ReleaseVoiceEngine() { engine_->ReleaseVoiceEngine(); }
    bool ReCreateVoiceEngine(const std::string& deviceName, int deviceIndex) {
        return engine_->ReCreateVoiceEngine(deviceName, deviceIndex);
    }

    CallerInfo GetCallerInfo() const { return engine_->GetCallerInfo(); }
    std::string FetchControlText() { return engine_->FetchControlText(); }
    std::string FetchContentList() { return engine_->FetchContentList(); }
    CSIPEngine& engine() { return *engine_; }
    // The port the SIP socket is bound to; 0 when it is not open.
    uint16_t SipPort() const;

  private:
    void Queue(int type, int value = 0, const std::string& text = {});

    platform::MessageTarget* window_;
    platform::MessageBoxService& messageBoxes_;
    std::unique_ptr<CUDPSocketData> sipSocket_;
    std::unique_ptr<CUDPSocketData> controlSocket_;
    std::unique_ptr<CSIPEngine> engine_;
    std::string userId_;
    std::string pin_;
    bool started_ = false;
};

}  // namespace orvane::sip
