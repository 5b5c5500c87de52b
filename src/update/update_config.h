#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "update/download_limits.h"

namespace ferrybox {

// Everything one update check needs to know about the running program and its publisher.
struct UpdateConfig {
    // The folder of data.ini; the update's Temp folder lies in it.
    std::filesystem::path programDir;
    std::filesystem::path tempDir;
    // The running executable, which the update replaces, and its process.
    std::filesystem::path executable;
    int ownPid = 0;
    // The executable belongs to a package or an administrator: the check never replaces it.
    bool installedCopy = false;
    // The text line 1 of stversion.txt is compared with.
    std::string ownVersion;
    // The update site, an http or https URL ending in "/"; empty: no site.
    std::string baseUrl;
    // The base64 line of the publisher's minisign public key; empty: nothing is ever installed.
    std::string publicKey;
    DownloadLimits limits;
    // Where the desktop is a module named after its version (Linux): the module's name for a
    // version. A new executable is installed only once its module, one of the companion files,
    // lies beside the running one. Empty: the desktop needs no file of its own.
    std::function<std::string(std::string_view version)> desktopModuleFor;

    // This process with the build's version, update site and key; Temp in programDir.
    static UpdateConfig forThisBuild(const std::filesystem::path& programDir,
                                     const std::filesystem::path& executable);
};

}  // namespace ferrybox
