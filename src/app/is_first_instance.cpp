#include "app/is_first_instance.h"

#include "platform/named_mutex.h"
#include "platform/path_text.h"

namespace ferrybox {

bool IsFirstInstance(const std::filesystem::path& lockFile, std::optional<FileLock>& held) {
#ifdef _WIN32
    // Windows has the named mutex itself, which every build of the program there shares; the
    // lock file's name is the mutex's name.
    held.reset();
    return NamedMutex::createFirst(PathText::of(lockFile.filename()));
#else
    auto lock = FileLock::acquire(lockFile, FileLock::Wait::DontBlock);
    if (lock) {
        held.emplace(std::move(*lock));
        return true;
    }
    // An empty message means another holder has it; anything else is a failure to open.
    return !lock.error().message.empty();
#endif
}

}  // namespace ferrybox
