/*
 * Gathers the settings of an update check from the running process, the given paths and the
 * build's constants.
 */
#include "update/update_config.h"

#include "build_config.h"
#include "platform/current_process.h"
#include "platform/desktop_module_name.h"
#include "platform/program_folder.h"

namespace ferrybox {

UpdateConfig UpdateConfig::forThisBuild(const std::filesystem::path& programDir,
                                        const std::filesystem::path& executable) {
    UpdateConfig config;
    config.programDir = programDir;
    config.tempDir = programDir / "Temp";
    config.executable = executable;
    config.ownPid = CurrentProcess::id();
    config.installedCopy = ProgramFolder::isInstalledCopy(executable);
    config.ownVersion = build::kVersion;
    config.baseUrl = build::kUpdateBaseUrl;
    config.publicKey = build::kUpdatePublicKey;
    // An empty module name for the own version leaves the function unset, and SelfUpdate then
    // skips its module check.
    if (!DesktopModuleName(config.ownVersion).empty()) config.desktopModuleFor = DesktopModuleName;
    return config;
}

}  // namespace ferrybox
