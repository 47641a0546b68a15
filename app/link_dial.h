#pragma once
// A tel: or callto: link on the softphone's command line, as the desktop passes the link the
// user clicked. A running copy is handed the number through the click-to-call component; a copy
// that starts for it dials once its phone service listens on the control port.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace orvane::app {

// The number of the first tel:/callto: link among the command line's words; nothing when
// there is none or it holds no number. Plain words are never taken as numbers.
std::optional<std::string> LinkNumberArgument(const std::string& command_line);

// True when the table (the text of /proc/net/udp) lists a socket bound to 127.0.0.1:port.
bool UdpTableHasLoopbackPort(std::string_view table, uint16_t port);
// True when some process has bound the softphone's control port 127.0.0.1:65123.
bool ControlPortBound();

// Waits on its own thread until the phone service listens, lets the start-up settle, then dials
// once. Gives up silently after `giveUp`; the destructor stops the wait and joins the thread.
class DeferredLinkDial final {
  public:
    struct Config {
        std::function<bool()> listening;  // the control port is bound
        std::function<void()> dial;       // sends the number
        std::chrono::milliseconds poll{250};
        // The service start places a test call first; a number sent during it would be refused.
        std::chrono::milliseconds settle{3000};
        std::chrono::milliseconds giveUp{std::chrono::minutes(10)};
    };

    explicit DeferredLinkDial(Config config);
    ~DeferredLinkDial();
    DeferredLinkDial(const DeferredLinkDial&) = delete;
    DeferredLinkDial& operator=(const DeferredLinkDial&) = delete;

  private:
    void Run();
    // Sleeps up to `duration`; false when stopped meanwhile.
    bool Sleep(std::chrono::milliseconds duration);

    Config config_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace orvane::app
