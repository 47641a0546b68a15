/*
 * Finds a tel:/callto: link among the command-line words, looks for the loopback control port in
 * the UDP socket table, and runs DeferredLinkDial's background wait. The constructor starts a
 * thread that polls listening(), sleeps for the settle time, then calls dial once. The destructor
 * sets stop_ under the mutex and wakes the thread, so any sleep ends early before the join.
 */
#include "app/link_dial.h"

#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "pemba/call/link_number.h"

namespace orvane::app {
namespace {

constexpr uint16_t kControlPort = 65123;

bool IsLink(std::string_view word) {
    std::string lower;
    // Only the first seven characters, enough for "callto:", are lower-cased.
    for (const char c : word.substr(0, 7)) {
        lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    return lower.starts_with("tel:") || lower.starts_with("callto:");
}

}  // namespace

std::optional<std::string> LinkNumberArgument(const std::string& command_line) {
    std::istringstream words(command_line);
    for (std::string word; words >> word;) {
        if (IsLink(word)) {
            // The first link word decides even when it yields no number; later links are not
            // tried.
            return pemba::NumberFromLink(word);
        }
    }
    return std::nullopt;
}

bool UdpTableHasLoopbackPort(std::string_view table, uint16_t port) {
    // Lines read "  sl  local_address rem_address ...", the address as the hexadecimal of the
    // 32-bit value in memory order (127.0.0.1 is 0100007F on a little-endian machine).
    char wanted_le[16];
    // Both byte orders are accepted; the port is four upper-case hex digits, e.g. 65123 gives
    // "0100007F:FE63".
    char wanted_be[16];
    std::snprintf(wanted_le, sizeof wanted_le, "0100007F:%04X", port);
    std::snprintf(wanted_be, sizeof wanted_be, "7F000001:%04X", port);
    std::istringstream lines{std::string(table)};
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string slot;
        std::string local;
        // The first field is the slot, such as "0:"; the header line fails the comparison and is
        // passed over.
        if (fields >> slot >> local && (local == wanted_le || local == wanted_be)) {
            return true;
        }
    }
    return false;
}

bool ControlPortBound() {
    std::ifstream in("/proc/net/udp");
    std::ostringstream text;
    // An unreadable file gives empty text and so false.
    text << in.rdbuf();
    return UdpTableHasLoopbackPort(text.str(), kControlPort);
}

// thread_ is declared last, so every other member exists before Run starts.
DeferredLinkDial::DeferredLinkDial(Config config)
    : config_(std::move(config)), thread_([this] { Run(); }) {}

DeferredLinkDial::~DeferredLinkDial() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

bool DeferredLinkDial::Sleep(std::chrono::milliseconds duration) {
    std::unique_lock lock(mutex_);
    // wait_for with a predicate returns true when stop_ was set, so the result is true only for an
    // uninterrupted sleep.
    return !wake_.wait_for(lock, duration, [this] { return stop_; });
}

void DeferredLinkDial::Run() {
    const auto give_up = std::chrono::steady_clock::now() + config_.giveUp;
    while (!config_.listening()) {
        // The deadline is checked before each poll; a stop during the poll sleep ends Run without
        // dialling.
        if (std::chrono::steady_clock::now() >= give_up || !Sleep(config_.poll)) {
            return;
        }
    }
    if (Sleep(config_.settle)) {
        config_.dial();
    }
}

}  // namespace orvane::app
