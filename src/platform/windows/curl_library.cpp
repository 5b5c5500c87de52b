#include "platform/curl_library.h"

namespace ferrybox {
namespace {

// libcurl is linked into ferrybox.exe (one file for a branch office to copy), so the table
// holds its functions directly; nothing is loaded at run time.
CurlLibrary linkedLibrary() {
    CurlLibrary library;
    library.globalInit = &curl_global_init;
    library.easyInit = &curl_easy_init;
    library.easyCleanup = &curl_easy_cleanup;
    library.easySetopt = &curl_easy_setopt;
    library.easyGetinfo = &curl_easy_getinfo;
    library.easyPerform = &curl_easy_perform;
    library.easyStrerror = &curl_easy_strerror;
    library.easySend = &curl_easy_send;
    library.easyRecv = &curl_easy_recv;
    library.urlNew = &curl_url;
    library.urlCleanup = &curl_url_cleanup;
    library.urlSet = &curl_url_set;
    library.slistAppend = &curl_slist_append;
    library.slistFreeAll = &curl_slist_free_all;
    library.multiInit = &curl_multi_init;
    library.multiCleanup = &curl_multi_cleanup;
    library.multiAddHandle = &curl_multi_add_handle;
    library.multiRemoveHandle = &curl_multi_remove_handle;
    library.multiPerform = &curl_multi_perform;
    library.multiPoll = &curl_multi_poll;
    library.multiInfoRead = &curl_multi_info_read;
    library.versionInfo = &curl_version_info;
    return library;
}

std::expected<CurlLibrary, PlatformError> initialised() {
    CurlLibrary library = linkedLibrary();
    if (CURLcode code = library.globalInit(CURL_GLOBAL_DEFAULT); code != CURLE_OK) {
        return std::unexpected(PlatformError{std::string("Не удается инициализировать libcurl: ") +
                                             library.easyStrerror(code)});
    }
    return library;
}

}  // namespace

std::expected<const CurlLibrary*, PlatformError> CurlLibrary::instance() {
    static const std::expected<CurlLibrary, PlatformError> loaded = initialised();
    if (!loaded) return std::unexpected(loaded.error());
    return &*loaded;
}

// There is no other libcurl to open: every name gives the linked one.
std::expected<CurlLibrary, PlatformError> CurlLibrary::open(const std::string&) {
    return linkedLibrary();
}

}  // namespace ferrybox
