#include "sip/call_id.h"

#include "sip/md5.h"

namespace orvane::sip {

std::string MakeCallCallId(std::int64_t now_seconds, std::string_view dialled_number,
                           std::string_view user_id, std::string_view pin) {
    std::string text = std::to_string(now_seconds);
    text.append(dialled_number).append(user_id).append(pin);
    return CMD5::Digest(text);
}

std::string CRegistrationCounter::NextCallId() {
    std::string call_id = CMD5::Digest(std::to_string(value_));
    ++value_;
    if (value_ > kLast) {
        value_ = kFirst;
    }
    return call_id;
}

}  // namespace orvane::sip
