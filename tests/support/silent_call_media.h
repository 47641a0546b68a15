#pragma once
// Media for engine tests and fuzzing: every call succeeds and nothing is played or sent.

#include <string>

#include "sip/sip_engine.h"

namespace orvane::test {

class SilentMedia final : public sip::CallMedia {
  public:
    bool Initialized() const override { return true; }
    int CreateChannel(int&) override { return 0; }
    int StartMedia(const std::string&, int, const std::string&) override { return 0; }
    int StopMedia() override { return 0; }
    int Dtmf(int) override { return 0; }
    int SetSpeakerVolume(int) override { return 1; }
    int SetMicVolume(int) override { return 1; }
    void SetTunnel(bool) override {}
};

}  // namespace orvane::test
