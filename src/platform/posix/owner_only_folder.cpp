#include "platform/owner_only_folder.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace ferrybox {

std::expected<void, PlatformError> OwnerOnlyFolder::make(const std::filesystem::path& folder) {
    struct stat info {};
    if (::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return {};
    // The umask can only take bits away, so a new folder is set to 0700 once it exists.
    if (::mkdir(folder.c_str(), 0700) != 0 || ::chmod(folder.c_str(), 0700) != 0) {
        return std::unexpected(PlatformError{"Не удается создать папку " + folder.string() + ": " +
                                             std::strerror(errno)});
    }
    return {};
}

}  // namespace ferrybox
