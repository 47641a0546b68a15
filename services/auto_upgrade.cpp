/*
 * Runs each service exchange on its own thread: Get and Post fill a Job, and Start launches a
 * worker. The worker transfers the address into the local file, records the outcome in the shared
 * status, done event and error text, then posts the completion message unless cancelled. Finished
 * workers are joined when the next exchange starts or when the object is destroyed.
 */
#include "services/auto_upgrade.h"

#include <system_error>

#include "services/curl_exchange.h"
#include "services/transfer_address.h"
#include "skin/messages_map.h"

namespace orvane::services {

struct CAutoUpgrade::Job {
    TransferAddress address;
    TransferScheme scheme = TransferScheme::kUnsupported;
    bool post = false;
    std::string headers;
    std::string body;
    std::string localFile;
    platform::MessageTarget* target = nullptr;
    uint32_t message = 0;
    std::string caption;  // of the message box; language texts are read on the owner's thread
    std::shared_ptr<std::atomic<bool>> finished;
};

CAutoUpgrade::CAutoUpgrade(TransferConfig config) : config_(std::move(config)) {}

CAutoUpgrade::~CAutoUpgrade() {
    // The owner is going away: nobody is left to receive a completion message.
    cancelled_.store(1);
    // Set after cancelled_, so a worker whose transfer is cut short by the abort already sees the
    // cancel and posts nothing.
    abort_.store(true);
    std::vector<Worker> workers;
    {
        std::lock_guard lock(mutex_);
        // Swapped out under the lock and joined outside it, because a finishing worker locks
        // mutex_ to store its error and would block a join made while holding it.
        workers.swap(workers_);
    }
    for (Worker& worker : workers) {
        worker.thread.join();
    }
}

std::string CAutoUpgrade::Get(const std::string& address, const std::string& local_file,
                              uint32_t message) {
    Job job;
    job.localFile = local_file;
    job.message = message;
    job.target = config_.mainWindow;
    if (auto parts = SplitAddress(address)) {
        job.address = *parts;
        // An address SplitAddress rejects leaves the scheme unsupported, so Start returns the
        // empty text.
        job.scheme = SchemeOf(parts->scheme);
    }
    return Start(std::move(job));
}

std::string CAutoUpgrade::Post(const std::string& address, const std::string& headers,
                               const std::string& body, const std::string& local_file,
                               uint32_t message, platform::MessageTarget* window) {
    Job job;
    job.post = true;
    job.headers = headers;
    job.body = body;
    job.localFile = local_file;
    job.message = message;
    job.target = window != nullptr ? window : config_.mainWindow;
    if (auto parts = SplitAddress(address)) {
        job.address = *parts;
        job.scheme = SchemeOf(parts->scheme);
    }
    // Only HTTP carries a POST.
    if (job.scheme == TransferScheme::kFtp) {
        job.scheme = TransferScheme::kUnsupported;
    }
    return Start(std::move(job));
}

std::string CAutoUpgrade::Start(Job job) {
    if (job.scheme == TransferScheme::kUnsupported) {
        return {};
    }
    job.caption = skin::CMessagesMap::Instance().GetText("APP_NAME");
    job.finished = std::make_shared<std::atomic<bool>>(false);

    std::lock_guard lock(mutex_);
    // Joining here keeps workers_ from growing by one finished thread per exchange.
    ReapFinishedWorkers();
    // Status and done event are reset before the thread exists, so a caller polling right after
    // Start sees this exchange as running.
    status_.exchange(kTransferRunning);
    done_.Reset();
    // Copied out before job is moved into the thread's lambda, for the failure path below and the
    // return value.
    std::shared_ptr<std::atomic<bool>> finished = job.finished;
    std::string local_file = job.localFile;
    platform::MessageTarget* target = job.target;
    const uint32_t message = job.message;
    try {
        // The lambda captures this; the destructor joins every worker, so the object outlives
        // them.
        workers_.push_back({std::thread([this, job = std::move(job)] { Run(job); }), finished});
    } catch (const std::system_error& e) {
        // No thread to be had: the exchange fails at once, as a failed transfer would.
        lastError_ = e.what();
        status_.exchange(kTransferFailed);
        if (cancelled_.load() == 0) {
            platform::post(target, message, 0, 0);
        }
        done_.Set();
    }
    return local_file;
}

void CAutoUpgrade::ReapFinishedWorkers() {
    for (auto it = workers_.begin(); it != workers_.end();) {
        // finished is stored as Run's last step, so this join waits at most for the thread to
        // return.
        if (it->finished->load()) {
            it->thread.join();
            it = workers_.erase(it);
        } else {
            ++it;
        }
    }
}

void CAutoUpgrade::Run(const Job& job) {
    CurlRequest request;
    request.post = job.post;
    request.headers = job.headers;
    request.body = job.body;
    request.localFile = job.localFile;
    request.caFile = config_.caFile;
    request.maxBytes = config_.maxResponseBytes;

    CurlResult result;
    std::string host = job.address.host;
    // Only HTTP(S) GETs resolve the canonical host; FTP downloads and POSTs use the host as
    // written.
    if (job.scheme != TransferScheme::kFtp && !job.post) {
        // The GET goes to the host's canonical name.
        if (auto canonical = CanonicalHost(host, "")) {
            host = *canonical;
        } else {
            result.error = "IPAddress not available";
            if (config_.messageBox != nullptr && !abort_.load()) {
                config_.messageBox->show(
                    {job.caption, "IPAddress not available", platform::MessageBoxIcon::Error});
            }
        }
    }
    if (result.error.empty()) {
        request.url = job.address.scheme + host + job.address.path;
        result = RunCurlTransfer(request, abort_);
    }
    if (!result.ok) {
        std::lock_guard lock(mutex_);
        lastError_ = result.error;
    }

    status_.exchange(result.ok ? kTransferSucceeded : kTransferFailed);
    if (cancelled_.load() == 0) {
        platform::post(job.target, job.message, 0, 0);
    } else {
        std::error_code ec;
        // The error_code form does not throw when the file is missing or cannot be removed.
        std::filesystem::remove(job.localFile, ec);
    }
    // done_ is set after status_ and the message, so a waiter that wakes reads the final status.
    done_.Set();
    job.finished->store(true);
}

std::string CAutoUpgrade::LastError() const {
    std::lock_guard lock(mutex_);
    return lastError_;
}

}  // namespace orvane::services
