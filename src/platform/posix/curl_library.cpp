/*
 * Loads libcurl at run time and offers its functions through pointers held in a CurlLibrary.
 * Callers get the shared object from instance, which on first use goes through openAndInitialise:
 * open resolves the symbols, then the global initialisation runs. An object obtained from open
 * directly has not been initialised that way.
 */
#include "platform/curl_library.h"

#include <optional>
#include <type_traits>

#include "platform/loadable_module.h"

namespace ferrybox {
namespace {

// The soname of libcurl's current ABI, so any build of that ABI will do.
constexpr char kLibcurl[] = "libcurl.so.4";

std::expected<CurlLibrary, PlatformError> openAndInitialise() {
    auto library = CurlLibrary::open(kLibcurl);
    if (!library) return library;
    // Done here, once and before any handle exists, rather than implicitly by whichever
    // thread happens to create the first handle.
    if (CURLcode code = library->globalInit(CURL_GLOBAL_DEFAULT); code != CURLE_OK) {
        // The pointer to easyStrerror can be used here, because open succeeds only when the
        // symbols it looks up were all found.
        return std::unexpected(PlatformError{std::string("Не удается инициализировать ") +
                                             kLibcurl + ": " + library->easyStrerror(code)});
    }
    return library;
}

}  // namespace

std::expected<const CurlLibrary*, PlatformError> CurlLibrary::instance() {
    // The language runs this initialisation once, even when several threads arrive together. A
    // failure is kept as well: later calls return the same error without trying again.
    static const std::expected<CurlLibrary, PlatformError> loaded = openAndInitialise();
    if (!loaded) return std::unexpected(loaded.error());
    // The pointer leads into the static object, so callers neither own nor free it.
    return &*loaded;
}

std::expected<CurlLibrary, PlatformError> CurlLibrary::open(const std::string& fileName) {
    auto module = LoadableModule::open(fileName);
    if (!module) return std::unexpected(module.error());

    std::optional<PlatformError> missing;
    // After the first missing symbol the remaining lookups do nothing, so the error names that
    // first one. The cast takes its type from the slot, and nothing checks it against the real
    // function: the field's declared type has to match libcurl's signature.
    auto resolve = [&](const char* name, auto& slot) {
        if (missing) return;
        auto symbol = module->symbol(name);
        if (symbol)
            slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(*symbol);
        else
            missing = symbol.error();
    };
    CurlLibrary library;
    resolve("curl_global_init", library.globalInit);
    resolve("curl_easy_init", library.easyInit);
    resolve("curl_easy_cleanup", library.easyCleanup);
    resolve("curl_easy_setopt", library.easySetopt);
    resolve("curl_easy_getinfo", library.easyGetinfo);
    resolve("curl_easy_perform", library.easyPerform);
    resolve("curl_easy_strerror", library.easyStrerror);
    resolve("curl_easy_send", library.easySend);
    resolve("curl_easy_recv", library.easyRecv);
    resolve("curl_url", library.urlNew);
    resolve("curl_url_cleanup", library.urlCleanup);
    resolve("curl_url_set", library.urlSet);
    resolve("curl_slist_append", library.slistAppend);
    resolve("curl_slist_free_all", library.slistFreeAll);
    resolve("curl_multi_init", library.multiInit);
    resolve("curl_multi_cleanup", library.multiCleanup);
    resolve("curl_multi_add_handle", library.multiAddHandle);
    resolve("curl_multi_remove_handle", library.multiRemoveHandle);
    resolve("curl_multi_perform", library.multiPerform);
    resolve("curl_multi_poll", library.multiPoll);
    resolve("curl_multi_info_read", library.multiInfoRead);
    resolve("curl_version_info", library.versionInfo);
    // One missing function fails the whole load, so callers need not test these pointers one by
    // one.
    if (missing) return std::unexpected(*missing);
    return library;
}

}  // namespace ferrybox
