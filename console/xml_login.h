#pragma once
// The XML login of interactive mode: one synchronous exchange with the provider's service,
// whose answer provisions the account credentials, the registration number and the STUN server.

#include <filesystem>
#include <string>

#include "app/branding_profile.h"

namespace orvane::console {

struct XmlLoginRequest {
    std::string userId;
    std::string pin;
    std::filesystem::path responseFile;  // written private, removed once read
    std::filesystem::path caFile;        // empty: the system's authorities
};

struct XmlLoginOutcome {
    std::string error;  // empty on success
    std::string accountUser;
    std::string accountPin;
    std::string didNumber;  // the first item of DID_STRING: the number to register
    std::string stunData;   // "host:port", or empty
};

XmlLoginOutcome RunXmlLogin(const app::BrandingProfile& profile, const XmlLoginRequest& request);

}  // namespace orvane::console
