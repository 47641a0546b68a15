#pragma once
// One transfer with libcurl into a local file: the HTTP GET, the HTTP POST and the FTP download
// of the service exchanges.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>

namespace orvane::services {

struct CurlRequest {
    std::string url;
    bool post = false;
    std::string headers;  // CR LF separated header lines (POST)
    std::string body;     // POST body
    std::filesystem::path localFile;
    // Trusted certificate authorities for HTTPS in place of the system's; empty: the system's.
    std::filesystem::path caFile;
    // A longer response fails the transfer rather than filling the disk.
    uint64_t maxBytes = 0;
};

struct CurlResult {
    bool ok = false;
    std::string error;  // one line; empty on success
};

// Runs the transfer to its end; the response body is written to the local file (mode 0600)
// only. A status of 400 or more, a broken or short transfer, a refused certificate or a file
// that cannot be created all fail. Setting abort stops the transfer early.
CurlResult RunCurlTransfer(const CurlRequest& request, const std::atomic<bool>& abort);

}  // namespace orvane::services
