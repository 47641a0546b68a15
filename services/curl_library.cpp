#include "services/curl_library.h"

#include <dlfcn.h>

namespace orvane::services {
namespace {

template <typename Function>
bool resolve(void* handle, const char* name, Function* out) {
    *out = reinterpret_cast<Function>(::dlsym(handle, name));
    return *out != nullptr;
}

bool load(CurlLibrary* curl) {
    // The ABI of libcurl.so.4 has been kept since 2006.
    void* handle = ::dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        return false;
    }
    return resolve(handle, "curl_global_init", &curl->global_init) &&
           resolve(handle, "curl_easy_init", &curl->easy_init) &&
           resolve(handle, "curl_easy_cleanup", &curl->easy_cleanup) &&
           resolve(handle, "curl_easy_setopt", &curl->easy_setopt) &&
           resolve(handle, "curl_easy_perform", &curl->easy_perform) &&
           resolve(handle, "curl_easy_strerror", &curl->easy_strerror) &&
           resolve(handle, "curl_slist_append", &curl->slist_append) &&
           resolve(handle, "curl_slist_free_all", &curl->slist_free_all) &&
           curl->global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
}

}  // namespace

const CurlLibrary* CurlLibrary::get() {
    static const CurlLibrary* const loaded = [] {
        static CurlLibrary curl;
        return load(&curl) ? &curl : nullptr;
    }();
    return loaded;
}

}  // namespace orvane::services
