/*
 * Produces SIP Call-IDs as MD5 digests. Each call gets one built from the time and the call
 * details. Registrations take theirs from a counter that starts at a random point of its range and
 * wraps back to kFirst after kLast.
 */
#include "sip/call_id.h"

#include <unistd.h>

#include <chrono>
#include <exception>
#include <random>

#include "sip/md5.h"

namespace orvane::sip {

std::string MakeCallCallId(std::int64_t now_seconds, std::string_view dialled_number,
                           std::string_view user_id, std::string_view pin) {
    // Example: time 1000, number "55", user "u" and pin "p" are digested as the text "100055up".
    std::string text = std::to_string(now_seconds);
    text.append(dialled_number).append(user_id).append(pin);
    return CMD5::Digest(text);
}

namespace {

int RandomPointOf(int first, int last) {
    std::uniform_int_distribution<int> pick(first, last);
    // std::random_device may throw when it has no entropy source.
    try {
        std::random_device device;
        return pick(device);
    } catch (const std::exception&) {
        // No entropy source: the clock and the process still tell two copies apart.
        std::seed_seq seed{
            static_cast<long long>(std::chrono::steady_clock::now().time_since_epoch().count()),
            static_cast<long long>(getpid())};
        std::mt19937 generator(seed);
        return pick(generator);
    }
}

}  // namespace

CRegistrationCounter::CRegistrationCounter() : value_(RandomPointOf(kFirst, kLast)) {}

CRegistrationCounter::CRegistrationCounter(int start)
    : value_(start < kFirst || start > kLast ? kFirst : start) {}

std::string CRegistrationCounter::NextCallId() {
    std::string call_id = CMD5::Digest(std::to_string(value_));
    // The digest is taken before the increment, so the first Call-ID uses the start value itself.
    ++value_;
    if (value_ > kLast) {
        value_ = kFirst;
    }
    return call_id;
}

}  // namespace orvane::sip
