#include "transfer/verified_tls.h"

#include <curl/curl.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string_view>

#include "platform/curl_handle.h"
#include "platform/path_text.h"
#include "transfer/display_path.h"

namespace ferrybox {
namespace {

std::optional<std::string> readWhole(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    if (!in || !(content << in.rdbuf())) return std::nullopt;
    return content.str();
}

TransferError refusedByTls(const std::filesystem::path& caFile) {
    return TransferError{
        TransferError::Kind::Setting,
        "Библиотека TLS не принимает файл корневых сертификатов " + DisplayPath(caFile)};
}

// libcurl over OpenSSL keeps the store it built from a CA file (not from a blob) in the multi
// handle and reuses it for every later connection: parsing even one certificate costs a quarter
// of a millisecond of CPU under OpenSSL 3, paid on every FTPS data connection otherwise.
// Schannel (the Windows build) has no such cache, and reads a file name in the ANSI code page.
bool cachesCaFile(const CurlHandle& handle) {
    const auto* version = handle.library().versionInfo(CURLVERSION_NOW);
    return version && version->ssl_version &&
           std::string_view(version->ssl_version).starts_with("OpenSSL/");
}

// CURLOPT_CAINFO_BLOB replaces the system's bundle, so the extra CA goes into one blob together
// with that bundle to be trusted beside it, not instead of it.
std::expected<void, TransferError> trustExtraCa(const CurlHandle& handle,
                                                const std::filesystem::path& extra,
                                                bool systemRootsToo) {
    auto extraPem = readWhole(extra);
    if (!extraPem)
        return std::unexpected(
            TransferError{TransferError::Kind::LocalFile,
                          "Не удалось прочитать файл корневых сертификатов " + DisplayPath(extra)});
    if (!systemRootsToo && cachesCaFile(handle)) {
        // The file alone: no folder of system roots beside it, which would also keep libcurl
        // from caching the store.
        handle.set(CURLOPT_CAPATH, static_cast<const char*>(nullptr));
        if (handle.set(CURLOPT_CAINFO, PathText::of(extra)) != CURLE_OK)
            return std::unexpected(refusedByTls(extra));
        return {};
    }
    std::string bundle;
    char* systemBundle = nullptr;
    if (systemRootsToo && handle.info(CURLINFO_CAINFO, &systemBundle) == CURLE_OK && systemBundle) {
        if (auto systemPem = readWhole(PathText::fromText(systemBundle)))
            bundle = *systemPem + "\n";
    }
    bundle += *extraPem;
    curl_blob blob{bundle.data(), bundle.size(), CURL_BLOB_COPY};
    if (handle.set(CURLOPT_CAINFO_BLOB, &blob) != CURLE_OK)
        return std::unexpected(refusedByTls(extra));
    return {};
}

}  // namespace

std::expected<void, TransferError> VerifiedTls::require(const CurlHandle& handle,
                                                        const std::filesystem::path& extraCaFile,
                                                        bool systemRootsToo) {
    handle.set(CURLOPT_SSL_VERIFYPEER, 1L);
    handle.set(CURLOPT_SSL_VERIFYHOST, 2L);
    if (extraCaFile.empty()) return {};
    return trustExtraCa(handle, extraCaFile, systemRootsToo);
}

}  // namespace ferrybox
