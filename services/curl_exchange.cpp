/*
 * Runs one libcurl transfer that streams the response body into a local file. RunCurlTransfer gets
 * the loaded library and opens the file through CreatePrivateFile. It hands a FileSink and the
 * abort flag to the easy handle's write and progress callbacks. A POST takes its header lines from
 * HeaderList; anything else is a plain GET. The easy handle, header list and descriptor are held
 * by owning wrappers, so every early return releases them, and each failure comes back as a
 * one-line error text.
 */
#include "services/curl_exchange.h"

#include <unistd.h>

#include <memory>
#include <sstream>

#include "services/curl_library.h"
#include "services/response_file.h"

namespace orvane::services {
namespace {

// The deleters keep a pointer to the CurlLibrary table because the cleanup functions are function
// pointers resolved at run time.
struct EasyDeleter {
    const CurlLibrary* curl;
    void operator()(CURL* easy) const { curl->easy_cleanup(easy); }
};
struct ListDeleter {
    const CurlLibrary* curl;
    void operator()(curl_slist* list) const { curl->slist_free_all(list); }
};

// Owns a descriptor and closes it once, on destruction. A negative value means there is nothing to
// close, and copying is deleted so that no second close can happen.
class FileDescriptor final {
  public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

// State that WriteToFile reaches through CURLOPT_WRITEDATA: the target descriptor, the bytes
// accepted so far and the cap taken from the request.
struct FileSink {
    int fd;
    uint64_t written;
    uint64_t maxBytes;
};

// The libcurl write callback. Any return other than size*count makes libcurl fail the transfer
// with a write error. The cap is checked before anything is written: with maxBytes 100 and 90
// already written, a 20-byte chunk returns 0 and none of it reaches the file. A maxBytes of 0
// therefore fails any non-empty body.
size_t WriteToFile(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<FileSink*>(user);
    const size_t total = size * count;
    if (sink->written + total > sink->maxBytes) {
        return 0;  // makes the transfer fail
    }
    sink->written += total;
    size_t written = 0;
    // write() may store fewer bytes than asked, so it is repeated until the whole chunk is stored.
    while (written < total) {
        const ssize_t n = ::write(sink->fd, data + written, total - written);
        if (n <= 0) {
            return 0;  // makes the transfer fail
        }
        written += static_cast<size_t>(n);
    }
    return total;
}

// The progress callback. A non-zero return makes libcurl abort the transfer, so a set flag ends it
// at the next progress call.
int CheckAbort(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<const std::atomic<bool>*>(user)->load() ? 1 : 0;
}

// Each non-empty line of the header text.
std::unique_ptr<curl_slist, ListDeleter> HeaderList(const CurlLibrary& curl,
                                                    const std::string& headers) {
    // Splits on LF and drops a trailing CR, so CR LF and bare LF text both work; empty lines add
    // no header.
    curl_slist* list = nullptr;
    std::istringstream lines(headers);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (!line.empty()) {
            list = curl.slist_append(list, line.c_str());
        }
    }
    // The request carries exactly the headers given: no form content type, no 100-continue.
    list = curl.slist_append(list, "Content-Type:");
    list = curl.slist_append(list, "Expect:");
    return std::unique_ptr<curl_slist, ListDeleter>(list, ListDeleter{&curl});
}

}  // namespace

CurlResult RunCurlTransfer(const CurlRequest& request, const std::atomic<bool>& abort) {
    const CurlLibrary* curl = CurlLibrary::get();
    if (curl == nullptr) {
        return {false, "libcurl could not be loaded"};
    }
    std::unique_ptr<CURL, EasyDeleter> easy(curl->easy_init(), EasyDeleter{curl});
    if (!easy) {
        return {false, "libcurl could not start a transfer"};
    }
    // The file is created before any network traffic, so a path that cannot be created fails
    // without contacting the server.
    FileDescriptor file(CreatePrivateFile(request.localFile));
    if (file.get() < 0) {
        return {false, "cannot create " + request.localFile.string()};
    }
    FileSink sink{file.get(), 0, request.maxBytes};
    CURL* e = easy.get();
    // libcurl writes its detailed failure text here. The buffer is local to this call and so
    // outlives easy_perform.
    char error[CURL_ERROR_SIZE] = {};
    curl->easy_setopt(e, CURLOPT_ERRORBUFFER, error);
    curl->easy_setopt(e, CURLOPT_URL, request.url.c_str());
    // A URL with any other scheme is refused.
    curl->easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https,ftp");
    // Stops libcurl from using signals for its timeouts, which it needs when transfers run on
    // worker threads.
    curl->easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    // A status of 400 or more fails the transfer instead of saving the error page as the body.
    curl->easy_setopt(e, CURLOPT_FAILONERROR, 1L);
    curl->easy_setopt(e, CURLOPT_WRITEFUNCTION, WriteToFile);
    curl->easy_setopt(e, CURLOPT_WRITEDATA, &sink);
    // An announced size over the cap is refused at once; WriteToFile still enforces the cap when
    // no size is announced.
    curl->easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxBytes));
    // Progress reporting must be on, or CheckAbort is never called.
    curl->easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    curl->easy_setopt(e, CURLOPT_XFERINFOFUNCTION, CheckAbort);
    curl->easy_setopt(e, CURLOPT_XFERINFODATA, &abort);
    // A stalled server must not hold the worker for ever.
    curl->easy_setopt(e, CURLOPT_CONNECTTIMEOUT, 30L);
    // Under 1 byte per second for 60 seconds aborts the transfer.
    curl->easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl->easy_setopt(e, CURLOPT_LOW_SPEED_TIME, 60L);
    // Certificates are always checked; a provider with its own authority names its file.
    curl->easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl->easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!request.caFile.empty()) {
        curl->easy_setopt(e, CURLOPT_CAINFO, request.caFile.c_str());
    }
    curl->easy_setopt(e, CURLOPT_FTP_USE_EPSV, 1L);
    // Binary mode for FTP, so files arrive byte for byte.
    curl->easy_setopt(e, CURLOPT_TRANSFERTEXT, 0L);

    // Declared outside the branch so that the list outlives easy_perform; libcurl keeps only the
    // pointer.
    std::unique_ptr<curl_slist, ListDeleter> headers;
    if (request.post) {
        headers = HeaderList(*curl, request.headers);
        curl->easy_setopt(e, CURLOPT_HTTPHEADER, headers.get());
        // The length is given explicitly, so the body is sent in full even if it contains a NUL.
        curl->easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE,
                          static_cast<curl_off_t>(request.body.size()));
        curl->easy_setopt(e, CURLOPT_POSTFIELDS, request.body.c_str());
    } else {
        curl->easy_setopt(e, CURLOPT_HTTPGET, 1L);
    }

    const CURLcode code = curl->easy_perform(e);
    if (code != CURLE_OK) {
        // The buffer text is preferred over the generic text for the code. Line breaks become
        // spaces so that the result stays one line.
        std::string text = error[0] != '\0' ? error : curl->easy_strerror(code);
        for (char& c : text) {
            if (c == '\r' || c == '\n') {
                c = ' ';
            }
        }
        return {false, text};
    }
    return {true, {}};
}

}  // namespace orvane::services
