/*
 * Shared fixtures for the SIP call tests: a SippPeer that runs one SIPp scenario as a child
 * process with its logs in a private temporary directory, and a Phone that builds a CSIPClient on
 * a free local UDP port, points its engine at a given proxy port and starts it in the constructor.
 * Outgoing-call tests start the peer first and pass its port to the Phone; incoming-call tests
 * build the Phone first so its port can be SIPp's target. The Phone's recording window collects
 * every posted message, and Posted, Events and the waits rescan that whole record on each call.
 * Nothing in the harness clears the record, so a message seen once stays seen for later checks.
 */
#pragma once
// A phone (CSIPClient with the real voice engine on the null audio backend) talking to a SIPp
// peer on loopback, and the waits the call tests need.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "mediaengine/mediaengine.h"
#include "platform/message_box.h"
#include "platform/message_target.h"
#include "sip/sip_client.h"
#include "sip/window_messages.h"
#include "support/child_process.h"
#include "support/free_port.h"
#include "support/temp_dir.h"

namespace orvane::sip::test_support {

using namespace std::chrono_literals;

// Credentials passed to the engine at Start and to SIPp as the "user" and "pin" keys; kNumber is
// both the number that is called and SIPp's -s service.
inline const std::string kUser = "1001";
inline const std::string kPin = "secret";
inline const std::string kNumber = "4990001";

// Retries up to 200 times until freeRtpPort gives a port between 1 and 59999, and returns 0 when
// none qualifies.
inline int FreeUdpPort() {
    for (int attempt = 0; attempt < 200; ++attempt) {
        const int port = orvane::test::freeRtpPort();
        if (port > 0 && port < 60000) {
            return port;
        }
    }
    return 0;
}

// Scenario files are resolved under the build-time ORVANE_SIP_SCENARIOS directory.
inline std::string Scenario(const std::string& name) {
    return std::string(ORVANE_SIP_SCENARIOS) + "/" + name;
}

// A file that cannot be opened yields an empty string, so output() still works before SIPp has
// written any of its logs.
inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// One SIPp run: started with the scenario, waited for with a bound, killed by PID otherwise.
class SippPeer final {
  public:
    // The port is fixed at construction, before SIPp runs, and is passed to it with -p.
    SippPeer() : port_(FreeUdpPort()) {}
    ~SippPeer() { orvane::test::StopProcess(pid_); }

    int port() const { return port_; }
    std::filesystem::path logFile() const { return dir_.path() / "log.txt"; }
    // Joins the error, log and message traces into one text that the tests print when an assertion
    // fails.
    std::string output() const {
        return ReadFile(dir_.path() / "errors.txt") + ReadFile(logFile()) +
               ReadFile(dir_.path() / "messages.txt");
    }

    // keys: -key NAME VALUE pairs. target: the phone's address for scenarios that call it.
    // substitutions: texts replaced in a copy of the scenario (SIPp checks status lines before
    // any keyword is applied).
    bool Start(const std::string& scenario,
               const std::vector<std::pair<std::string, std::string>>& keys,
               const std::string& target = {},
               const std::vector<std::pair<std::string, std::string>>& substitutions = {}) {
        // The search resumes after the inserted text, so a replacement that contains its own
        // pattern cannot loop; for example "__STATUS__" becomes "486 Busy Here" at each
        // occurrence.
        std::string text = ReadFile(Scenario(scenario));
        for (const auto& [from, to] : substitutions) {
            for (std::size_t at = text.find(from); at != std::string::npos;
                 at = text.find(from, at + to.size())) {
                text.replace(at, from.size(), to);
            }
        }
        // The edited copy keeps the scenario's file name inside the temporary directory, so the
        // original file is never changed.
        const std::filesystem::path copy = dir_.path() / scenario;
        orvane::test::writeFile(copy, text);
        // -m 1 runs a single call, -timeout 30s together with -timeout_error turns a stalled
        // scenario into a failing exit code, and the three trace files are the ones output()
        // reads.
        std::vector<std::string> argv = {"sipp",
                                         "-sf",
                                         copy.string(),
                                         "-i",
                                         "127.0.0.1",
                                         "-p",
                                         std::to_string(port_),
                                         "-m",
                                         "1",
                                         "-timeout",
                                         "30s",
                                         "-timeout_error",
                                         "-nostdin",
                                         "-trace_err",
                                         "-error_file",
                                         (dir_.path() / "errors.txt").string(),
                                         "-trace_logs",
                                         "-log_file",
                                         logFile().string(),
                                         "-trace_msg",
                                         "-message_file",
                                         (dir_.path() / "messages.txt").string(),
                                         "-s",
                                         kNumber};
        for (const auto& [name, value] : keys) {
            argv.insert(argv.end(), {"-key", name, value});
        }
        // The target comes last as SIPp's remote host, which only scenarios that call the phone
        // need.
        if (!target.empty()) {
            argv.push_back(target);
        }
        pid_ = orvane::test::SpawnProcess(argv, (dir_.path() / "sipp.out").string());
        if (pid_ <= 0) {
            return false;
        }
        // Ready once its port is taken.
        for (int i = 0; i < 200 && orvane::test::udpPortFree(port_); ++i) {
            std::this_thread::sleep_for(10ms);
        }
        return !orvane::test::udpPortFree(port_);
    }

    // SIPp's exit code (0: the scenario passed).
    int Wait(std::chrono::milliseconds bound = 30s) {
        if (pid_ <= 0) {
            return -1;
        }
        const int code = orvane::test::WaitProcess(pid_, bound);
        pid_ = -1;
        return code;
    }

  private:
    int port_;
    pid_t pid_ = -1;
    orvane::test::TempDir dir_;
};

class Phone final {
  public:
    // adjust: changes to the engine configuration before the start (a tunnel, say).
    explicit Phone(int proxyPort, ClientOptions options = ClientOptions{},
                   const std::function<void(EngineConfig&)>& adjust = {}) {
        // The null backend is chosen before the client is built, and the control socket is turned
        // off.
        TS_SetAudioBackend("null");
        options.controlSocket = false;
        localPort_ = FreeUdpPort();
        client_ = std::make_unique<CSIPClient>(static_cast<uint16_t>(localPort_), &window_, boxes_,
                                               std::move(options));
        EngineConfig config;
        config.proxyHost = "127.0.0.1";
        config.proxyPort = proxyPort;
        config.localSipPort = localPort_;
        // Derives the RTP range from the SIP port so phones on different ports get different
        // ranges. For example, port 45123 gives 45123 % 5000 = 123, so the low port is 30246 and
        // the high port is 30446.
        config.rtpLowPort = 30000 + 2 * (localPort_ % 5000);
        config.rtpHighPort = config.rtpLowPort + 200;
        config.audioDeviceIndex = 0;
        config.codecPreferenceClass = 2;
        if (adjust) {
            adjust(config);
        }
        // started_ keeps Start's return value (-1 if it was never reached); tests compare it with
        // 0.
        started_ = client_->Start(kUser, kPin, config);
    }

    CSIPClient& client() { return *client_; }
    int localPort() const { return localPort_; }
    int started() const { return started_; }
    platform::RecordingTarget& window() { return window_; }
    platform::RecordingMessageBox& boxes() { return boxes_; }

    // Waits until the message (with this wParam, unless it is negative) has been posted.
    bool WaitFor(uint32_t msg, long wParam, std::chrono::milliseconds bound = 10s) {
        const auto give_up = std::chrono::steady_clock::now() + bound;
        while (std::chrono::steady_clock::now() < give_up) {
            if (Posted(msg, wParam)) {
                return true;
            }
            std::this_thread::sleep_for(5ms);
        }
        return false;
    }
    bool WaitEvent(long code, std::chrono::milliseconds bound = 10s) {
        return WaitFor(WM_SIP_EVENT, code, bound);
    }
    // A negative wParam matches the message with any parameter.
    bool Posted(uint32_t msg, long wParam) const {
        for (const auto& message : window_.messages()) {
            if (message.msg == msg && (wParam < 0 || static_cast<long>(message.wParam) == wParam)) {
                return true;
            }
        }
        return false;
    }
    // The WM_SIP_EVENT codes in posting order.
    std::vector<long> Events() const {
        std::vector<long> codes;
        for (const auto& message : window_.messages()) {
            if (message.msg == WM_SIP_EVENT) {
                codes.push_back(static_cast<long>(message.wParam));
            }
        }
        return codes;
    }
    // Waits until the engine holds no call leg.
    bool WaitIdle(std::chrono::milliseconds bound = 15s) {
        const auto give_up = std::chrono::steady_clock::now() + bound;
        while (std::chrono::steady_clock::now() < give_up) {
            if (client_->engine().CallLegCount() == 0 && !client_->engine().CallInProgress()) {
                return true;
            }
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }

  private:
    platform::RecordingTarget window_;
    platform::RecordingMessageBox boxes_;
    int localPort_ = 0;
    int started_ = -1;
    // Declared last so that it is destroyed first, before window_ and boxes_, which it was given
    // in its constructor.
    std::unique_ptr<CSIPClient> client_;
};

}  // namespace orvane::sip::test_support
