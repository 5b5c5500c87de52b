#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "update/download_limits.h"

namespace ferrybox {

// The publisher's web site from which the update check fetches its files into Temp.
class UpdateSite {
public:
    // baseUrl: an http or https URL ending in "/"; empty means there is no site.
    UpdateSite(std::string baseUrl, std::filesystem::path tempDir, DownloadLimits limits = {});

    // Fetches baseUrl + name into tempDir/name with one GET: tempDir is created one level deep,
    // the target is created empty before the request, redirects are not followed. true only
    // when a success status came with the whole body written; nothing is thrown.
    bool DownloadToTemp(std::string_view name) const;
    // The same, the body held to maxBytes (never more than the limits allow).
    bool DownloadToTemp(std::string_view name, std::uint64_t maxBytes) const;

    // baseUrl followed by the name, its bytes outside letters, digits and "-._~" escaped so
    // that no name can add a query, a fragment or another path.
    static std::string urlFor(std::string_view baseUrl, std::string_view name);

private:
    std::string m_baseUrl;
    std::filesystem::path m_tempDir;
    DownloadLimits m_limits;
};

}  // namespace ferrybox
