#pragma once

#include <curl/curl.h>

#include <expected>
#include <string>

#include "platform/platform_error.h"

namespace ferrybox {

// libcurl's functions, resolved from the shared library the first time a network client needs
// them. Linking libcurl would load it, and with it its TLS and directory libraries, into every
// process, including a tray program that never sends anything.
//
// <curl/curl.h> turns curl_easy_setopt and curl_easy_getinfo into type-checking macros, so the
// members carry names of their own.
class CurlLibrary {
public:
    // The process's libcurl, opened and initialised by the first call from any thread; every
    // later call gives the same table, or the same failure.
    static std::expected<const CurlLibrary*, PlatformError> instance();

    // Opens the library under this file name and resolves every member. The library stays
    // loaded for the rest of the process, since handles may outlive any owner of the table.
    static std::expected<CurlLibrary, PlatformError> open(const std::string& fileName);

    decltype(&curl_global_init) globalInit = nullptr;
    decltype(&curl_easy_init) easyInit = nullptr;
    decltype(&curl_easy_cleanup) easyCleanup = nullptr;
    decltype(&curl_easy_setopt) easySetopt = nullptr;
    decltype(&curl_easy_getinfo) easyGetinfo = nullptr;
    decltype(&curl_easy_perform) easyPerform = nullptr;
    decltype(&curl_easy_strerror) easyStrerror = nullptr;
    decltype(&curl_easy_send) easySend = nullptr;
    decltype(&curl_easy_recv) easyRecv = nullptr;
    decltype(&curl_url) urlNew = nullptr;
    decltype(&curl_url_cleanup) urlCleanup = nullptr;
    decltype(&curl_url_set) urlSet = nullptr;
    decltype(&curl_slist_append) slistAppend = nullptr;
    decltype(&curl_slist_free_all) slistFreeAll = nullptr;
    decltype(&curl_multi_init) multiInit = nullptr;
    decltype(&curl_multi_cleanup) multiCleanup = nullptr;
    decltype(&curl_multi_add_handle) multiAddHandle = nullptr;
    decltype(&curl_multi_remove_handle) multiRemoveHandle = nullptr;
    decltype(&curl_multi_perform) multiPerform = nullptr;
    decltype(&curl_multi_poll) multiPoll = nullptr;
    decltype(&curl_multi_info_read) multiInfoRead = nullptr;
    decltype(&curl_version_info) versionInfo = nullptr;
};

}  // namespace ferrybox
