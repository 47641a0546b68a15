// libcurl, loaded the first time a transfer runs. Linked at start it would map and relocate
// some thirty libraries (TLS, HTTP/2, LDAP, SSH, Kerberos) into a phone that may sit idle.
#pragma once

#include <curl/curl.h>

namespace orvane::services {

struct CurlLibrary final {
    decltype(&::curl_global_init) global_init = nullptr;
    decltype(&::curl_easy_init) easy_init = nullptr;
    decltype(&::curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&::curl_easy_setopt) easy_setopt = nullptr;
    decltype(&::curl_easy_perform) easy_perform = nullptr;
    decltype(&::curl_easy_strerror) easy_strerror = nullptr;
    decltype(&::curl_slist_append) slist_append = nullptr;
    decltype(&::curl_slist_free_all) slist_free_all = nullptr;

    // The loaded and globally initialised library, or nullptr when it cannot be loaded. Loaded
    // once, never unloaded; safe from any thread.
    static const CurlLibrary* get();
};

}  // namespace orvane::services
