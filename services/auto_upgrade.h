#pragma once
// CAutoUpgrade: the transfer component of every service exchange. Each Get or Post starts one
// worker thread that fetches the address into a local file and then posts the completion
// message to the owning window, which reads the file in its handler.
//
// One shared record per owner: the status, cancel flag and done event always describe the most
// recent exchange. Each worker gets its own copy of the exchange's parameters when it is
// started. The owner's destructor aborts running transfers and joins every worker.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/message_box.h"
#include "platform/message_target.h"
#include "services/manual_reset_event.h"

namespace orvane::services {

enum TransferStatus : int32_t {
    kTransferNeverStarted = -1,
    kTransferRunning = 0,
    kTransferSucceeded = 1,
    kTransferFailed = 2,
};

struct TransferConfig {
    // Receives completion messages when a start names no window: the main window.
    platform::MessageTarget* mainWindow = nullptr;
    // Shows "IPAddress not available"; none shows nothing.
    platform::MessageBoxService* messageBox = nullptr;
    // Certificate authorities trusted for HTTPS instead of the system's (a provider with its
    // own authority or a self-signed certificate); empty: the system's store.
    std::filesystem::path caFile;
    // The largest response or download kept; a longer one fails the exchange.
    uint64_t maxResponseBytes = uint64_t{64} << 20;
};

class CAutoUpgrade final {
  public:
    explicit CAutoUpgrade(TransferConfig config);
    ~CAutoUpgrade();
    CAutoUpgrade(const CAutoUpgrade&) = delete;
    CAutoUpgrade& operator=(const CAutoUpgrade&) = delete;

    // GET of an "http://" or "https://" address, or download of an "ftp://" one, into
    // local_file. Returns the local file name, or the empty text when the address has no
    // supported scheme (nothing is started then).
    std::string Get(const std::string& address, const std::string& local_file, uint32_t message);
    // POST of body with the extra header lines. Completion goes to window, or the main window.
    std::string Post(const std::string& address, const std::string& headers,
                     const std::string& body, const std::string& local_file, uint32_t message,
                     platform::MessageTarget* window = nullptr);

    // TransferStatus of the most recent exchange.
    int32_t Status() const { return status_.load(); }
    // Non-zero: workers finish without posting their completion message and remove their file,
    // since no handler will read it.
    void SetCancelled(bool cancelled) { cancelled_.store(cancelled ? 1 : 0); }
    bool Cancelled() const { return cancelled_.load() != 0; }
    // Waits for the done event of the most recent exchange.
    bool WaitDone(std::chrono::milliseconds timeout) const { return done_.WaitFor(timeout); }
    // The failure text of the last failed transfer (never shown to the user).
    std::string LastError() const;

  private:
    struct Job;
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> finished;
    };

    std::string Start(Job job);
    void Run(const Job& job);
    void ReapFinishedWorkers();

    const TransferConfig config_;

    // The shared record; status and cancel flag are read and written from any thread.
    std::atomic<int32_t> status_{kTransferNeverStarted};
    std::atomic<int32_t> cancelled_{0};
    ManualResetEvent done_;
    std::atomic<bool> abort_{false};  // set by the destructor: stop transfers now

    mutable std::mutex mutex_;  // guards workers_ and lastError_
    std::string lastError_;
    std::vector<Worker> workers_;  // owned by the owner's thread; joined in the destructor
};

}  // namespace orvane::services
