#include "platform/instance_lock_file.h"

namespace ferrybox {

// Windows has the named mutex itself (NamedMutex): the "file" is the mutex's name.
std::filesystem::path InstanceLockFile::locate(std::string_view name, const Environment&) {
    return std::filesystem::path(std::wstring(name.begin(), name.end()));
}

}  // namespace ferrybox
