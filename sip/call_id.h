#pragma once
// Call-ID numbers of calls and registrations. On the wire a Call-ID is the number, "@" and the
// local host text.

#include <cstdint>
#include <string>
#include <string_view>

#include "sip/local_host.h"

namespace orvane::sip {

// A call's Call-ID: MD5 of the time in seconds, the dialled number, the user ID and the PIN,
// concatenated without separators.
std::string MakeCallCallId(std::int64_t now_seconds, std::string_view dialled_number,
                           std::string_view user_id, std::string_view pin);

// Numbers registrations 1000 to 10000, wrapping back to 1000; each registration's Call-ID is the
// MD5 of its number.
class CRegistrationCounter final {
  public:
    static constexpr int kFirst = 1000;
    static constexpr int kLast = 10000;

    // Starts at a random point of the range: two copies of the phone, or a phone restarted while
    // its last registration still stands, must not reuse each other's Call-IDs.
    CRegistrationCounter();
    // Starts at `start`, which must lie in the range.
    explicit CRegistrationCounter(int start);

    // The Call-ID for the current value; the counter then advances.
    std::string NextCallId();
    int value() const { return value_; }

  private:
    int value_;
};

}  // namespace orvane::sip
