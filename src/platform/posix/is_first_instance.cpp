#include "platform/is_first_instance.h"

namespace ferrybox {

bool IsFirstInstance(const std::filesystem::path& lockFile, std::optional<FileLock>& held) {
    auto lock = FileLock::acquire(lockFile, FileLock::Wait::DontBlock);
    if (lock) {
        held.emplace(std::move(*lock));
        return true;
    }
    // An empty message means another holder has it; anything else is a failure to open.
    return !lock.error().message.empty();
}

}  // namespace ferrybox
