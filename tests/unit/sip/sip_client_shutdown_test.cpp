// Destroying the SIP client while datagrams keep arriving: the receive threads must stop waking
// the engine before it goes.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/message_box.h"
#include "platform/message_target.h"
#include "sip/sip_client.h"
#include "support/free_port.h"
#include "support/loopback_udp.h"

namespace orvane::sip {
namespace {

using namespace std::chrono_literals;

// Ten rounds each start a client on a free port against a loopback socket acting as proxy, with
// STUN and the control socket off. A thread then floods the client's port with text that is not
// SIP, and after 20 ms the client is destroyed mid-flood.
TEST(SipClientShutdownTest, DestroyingTheClientWhileDatagramsArriveIsSafe) {
    test::LoopbackUdpSocket proxy{20ms};
    test::LoopbackUdpSocket flood{20ms};
    for (int round = 0; round < 10; ++round) {
        platform::RecordingTarget window;
        platform::RecordingMessageBox boxes;
        ClientOptions options;
        options.controlSocket = false;
        const int port = test::freeRtpPort();
        // freeRtpPort gives 0 when it finds no port, and Start gives 0 on success.
        ASSERT_NE(port, 0);
        auto client =
            std::make_unique<CSIPClient>(static_cast<uint16_t>(port), &window, boxes, options);
        EngineConfig config;
        config.proxyHost = "127.0.0.1";
        config.proxyPort = proxy.port();
        config.localSipPort = port;
        config.stunEnabled = false;
        ASSERT_EQ(client->Start("1001", "secret", config), 0);

        std::atomic<bool> stop{false};
        std::thread sender([&] {
            while (!stop.load()) {
                flood.SendTo(port, "not a SIP message");
            }
        });
        std::this_thread::sleep_for(20ms);
        client.reset();
        // The flood stops only after reset returns, so destruction always overlaps arriving
        // datagrams.
        stop = true;
        sender.join();
    }
}

}  // namespace
}  // namespace orvane::sip
