#pragma once

#include <filesystem>
#include <optional>

#include "platform/file_lock.h"

namespace ferrybox {

// True when this process is the first to hold the lock file; the lock then goes into held and
// must live as long as the process. A lock file that cannot be opened counts as first too.
bool IsFirstInstance(const std::filesystem::path& lockFile, std::optional<FileLock>& held);

}  // namespace ferrybox
