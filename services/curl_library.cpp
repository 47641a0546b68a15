/*
 * Resolves the libcurl entry points from libcurl.so.4 at run time and runs curl_global_init. get()
 * keeps the outcome of the first attempt, so a failed load is never retried.
 */
#include "services/curl_library.h"

#include "platform/shared_library.h"

namespace orvane::services {
namespace {

// The && chain stops at the first missing symbol, and global_init runs only after all eight are
// resolved.
bool load(CurlLibrary* curl) {
    // The ABI of libcurl.so.4 has been kept since 2006.
    void* handle = platform::OpenSharedLibrary("libcurl.so.4");
    if (handle == nullptr) {
        return false;
    }
    return platform::ResolveFunction(handle, "curl_global_init", &curl->global_init) &&
           platform::ResolveFunction(handle, "curl_easy_init", &curl->easy_init) &&
           platform::ResolveFunction(handle, "curl_easy_cleanup", &curl->easy_cleanup) &&
           platform::ResolveFunction(handle, "curl_easy_setopt", &curl->easy_setopt) &&
           platform::ResolveFunction(handle, "curl_easy_perform", &curl->easy_perform) &&
           platform::ResolveFunction(handle, "curl_easy_strerror", &curl->easy_strerror) &&
           platform::ResolveFunction(handle, "curl_slist_append", &curl->slist_append) &&
           platform::ResolveFunction(handle, "curl_slist_free_all", &curl->slist_free_all) &&
           curl->global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
}

}  // namespace

// A function-local static is initialised once, even with concurrent callers, so curl_global_init
// cannot run twice.
const CurlLibrary* CurlLibrary::get() {
    static const CurlLibrary* const loaded = [] {
        static CurlLibrary curl;
        return load(&curl) ? &curl : nullptr;
    }();
    return loaded;
}

}  // namespace orvane::services
