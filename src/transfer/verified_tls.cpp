#include "transfer/verified_tls.h"

#include <curl/curl.h>

#include <fstream>
#include <sstream>

#include "platform/curl_handle.h"
#include "platform/path_text.h"
#include "transfer/display_path.h"

namespace ferrybox {
namespace {

std::expected<std::string, std::string> readWhole(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    if (!in || !(content << in.rdbuf()))
        return std::unexpected("Не удалось прочитать файл корневых сертификатов " +
                               DisplayPath(path));
    return content.str();
}

// CURLOPT_CAINFO_BLOB replaces the system's bundle, so the extra CA goes into one blob together
// with that bundle to be trusted beside it, not instead of it.
std::expected<void, std::string> trustExtraCa(const CurlHandle& handle,
                                              const std::filesystem::path& extra,
                                              bool systemRootsToo) {
    auto extraPem = readWhole(extra);
    if (!extraPem) return std::unexpected(extraPem.error());
    std::string bundle;
    char* systemBundle = nullptr;
    if (systemRootsToo && handle.info(CURLINFO_CAINFO, &systemBundle) == CURLE_OK && systemBundle) {
        if (auto systemPem = readWhole(PathText::fromText(systemBundle)))
            bundle = *systemPem + "\n";
    }
    bundle += *extraPem;
    curl_blob blob{bundle.data(), bundle.size(), CURL_BLOB_COPY};
    if (handle.set(CURLOPT_CAINFO_BLOB, &blob) != CURLE_OK)
        return std::unexpected("Библиотека TLS не принимает файл корневых сертификатов " +
                               DisplayPath(extra));
    return {};
}

}  // namespace

std::expected<void, std::string> VerifiedTls::require(const CurlHandle& handle,
                                                      const std::filesystem::path& extraCaFile,
                                                      bool systemRootsToo) {
    handle.set(CURLOPT_SSL_VERIFYPEER, 1L);
    handle.set(CURLOPT_SSL_VERIFYHOST, 2L);
    if (extraCaFile.empty()) return {};
    return trustExtraCa(handle, extraCaFile, systemRootsToo);
}

}  // namespace ferrybox
