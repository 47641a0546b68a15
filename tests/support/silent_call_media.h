#pragma once
// Media for engine tests and fuzzing: every call succeeds and nothing is played or sent.

#include <deque>
#include <memory>
#include <string>

#include "sip/sip_engine.h"

namespace orvane::test {

class SilentMedia final : public sip::CallMedia {
  public:
    // heard: keys standing in for telephone events from the far end, taken one per poll.
    explicit SilentMedia(std::shared_ptr<std::deque<char>> heard = nullptr)
        : heard_(std::move(heard)) {}
    bool Initialized() const override { return true; }
    int CreateChannel(int&) override { return 0; }
    int StartMedia(const std::string&, int, const std::string&) override { return 0; }
    int StopMedia() override { return 0; }
    int Dtmf(int) override { return 0; }
    int SetSpeakerVolume(int) override { return 1; }
    int SetMicVolume(int) override { return 1; }
    void SetTunnel(bool) override {}
    char TakeReceivedDtmf() override {
        if (!heard_ || heard_->empty()) {
            return 0;
        }
        const char key = heard_->front();
        heard_->pop_front();
        return key;
    }

  private:
    std::shared_ptr<std::deque<char>> heard_;
};

}  // namespace orvane::test
