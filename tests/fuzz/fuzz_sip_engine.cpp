// Arbitrary datagrams handed to the SIP engine's receive handling, as the SIP or the control
// socket delivers them, followed by a reject and a hang-up: no crash, no leak, and the engine
// always ends up with no call in progress.
// Input: flags byte (bit 0: control socket, bit 1: answer before the reset), then the datagram.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "sip/sip_engine.h"
#include "tests/support/silent_call_media.h"

namespace {

using namespace orvane::sip;

using orvane::test::SilentMedia;

CSIPEngine& Engine() {
    static CSIPEngine* engine = [] {
        EngineServices services;
        services.mediaFactory = [](const VoiceSetup&, bool* sound) {
            *sound = true;
            return std::unique_ptr<CallMedia>(std::make_unique<SilentMedia>());
        };
        services.registrationCounterStart = CRegistrationCounter::kFirst;  // the seeds' Call-IDs
        static CSIPEngine instance(std::move(services), "192.168.1.100");
        EngineConfig config;
        config.proxyHost = "127.0.0.1";
        config.audioDeviceIndex = 0;
        instance.Configure(config);
        ActionItem registration;
        registration.type = kCommandRegister;
        registration.textA = "4990001,alice";
        registration.textC = "1001";
        registration.textD = "secret";
        instance.QueueCommand(std::make_unique<ActionItem>(registration));
        instance.RunPendingWorkNow();
        return &instance;
    }();
    return *engine;
}

void Queue(CSIPEngine& engine, int type) {
    auto item = std::make_unique<ActionItem>();
    item->type = type;
    engine.QueueCommand(std::move(item));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    CSIPEngine& engine = Engine();
    ActionItem datagram;
    datagram.type = (data[0] & 1) != 0 ? kActionControlDatagram : kActionReceivedDatagram;
    datagram.textA.assign(reinterpret_cast<const char*>(data + 1), size - 1);
    datagram.textB = "127.0.0.1";
    datagram.value = 5060;
    engine.HandleDatagramNow(datagram);
    if ((data[0] & 2) != 0) {
        Queue(engine, kCommandAnswer);
    }
    Queue(engine, kCommandReject);
    Queue(engine, kCommandHangUp);
    engine.RunPendingWorkNow();
    engine.FetchControlText();
    engine.FetchContentList();
    if (engine.CallInProgress()) {
        std::abort();
    }
    return 0;
}
