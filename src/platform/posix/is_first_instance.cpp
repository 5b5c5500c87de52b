#include "platform/is_first_instance.h"

namespace ferrybox {

bool IsFirstInstance(const std::filesystem::path& lockFile, std::optional<FileLock>& held) {
    auto lock = FileLock::acquire(lockFile, FileLock::Wait::DontBlock);
    if (lock) {
        held.emplace(std::move(*lock));
        return true;
    }
    // A lock file that cannot be opened counts as being first.
    return lock.error().kind != PlatformError::Kind::HeldByAnother;
}

}  // namespace ferrybox
