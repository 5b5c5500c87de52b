/*
 * Chooses the path of a named lock file: the runtime directory first, then a cache folder, then
 * the temporary directory. Processes share a lock only if their environments lead them to the same
 * path.
 */
#include "platform/instance_lock_file.h"

#include <unistd.h>

#include <string>

#include "platform/home_folder.h"

namespace ferrybox {

std::filesystem::path InstanceLockFile::locate(std::string_view name,
                                               const Environment& environment) {
    std::string fileName = std::string(name) + ".lock";
    std::error_code error;
    if (auto runtime = environment.get("XDG_RUNTIME_DIR");
        runtime && std::filesystem::is_directory(*runtime, error)) {
        return std::filesystem::path(*runtime) / fileName;
    }
    std::filesystem::path cache;
    // A relative value is passed over, as it would change with the current directory.
    if (auto configured = environment.get("XDG_CACHE_HOME");
        configured && configured->starts_with('/')) {
        cache = *configured;
    } else if (auto home = HomeFolder::locate(environment); !home.empty()) {
        cache = home / ".cache";
    }
    if (!cache.empty()) {
        auto folder = cache / "ferrybox";
        std::filesystem::create_directories(folder, error);
        if (std::filesystem::is_directory(folder, error)) return folder / fileName;
    }
    // The user id keeps users apart in a shared directory: app for user 1000 becomes
    // app-1000.lock.
    return std::filesystem::temp_directory_path(error) /
           (std::string(name) + "-" + std::to_string(::getuid()) + ".lock");
}

}  // namespace ferrybox
