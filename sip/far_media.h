#pragma once
// The far end's media as its SDP states it: connection address, audio port and payload list.

#include <osipparser2/osip_parser.h>

#include <optional>
#include <string>
#include <vector>

namespace orvane::sip {

struct FarMedia {
    std::string address;
    int port = 0;
    std::vector<int> payloads;
};

// From the message's first body; nothing when there is none or it cannot be read.
std::optional<FarMedia> ReadFarMedia(osip_message_t* message);

}  // namespace orvane::sip
