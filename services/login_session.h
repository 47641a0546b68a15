#pragma once
// The session values the login answer sets; the main window keeps them until the program ends.

#include <cstdint>
#include <string>

namespace orvane::services {

inline constexpr const char* kEmptyContentKey = "<Empty>";

struct LoginSession {
    std::string accountUser;  // service credentials of later requests
    std::string accountPin;
    std::string contentKey = kEmptyContentKey;
    bool contentKeyPresent = false;
    std::string didNumber;  // the whole DID_STRING
    std::string userAgentId;
    std::string testNumber;
    std::string linksData;
    int32_t tunnelProfile = 0;
};

}  // namespace orvane::services
