#include "platform/is_first_instance.h"

#include "platform/named_mutex.h"
#include "platform/path_text.h"

namespace ferrybox {

bool IsFirstInstance(const std::filesystem::path& lockFile, std::optional<FileLock>& held) {
    // Windows has the named mutex itself, which every build of the program there shares; the
    // lock file's name is the mutex's name.
    held.reset();
    return NamedMutex::createFirst(PathText::of(lockFile.filename()));
}

}  // namespace ferrybox
