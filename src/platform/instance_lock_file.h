#pragma once

#include <filesystem>
#include <string_view>

#include "platform/environment.h"

namespace ferrybox {

// Where the lock file lies that stands for a named single-instance mutex of the current user:
// $XDG_RUNTIME_DIR, else the user's cache folder, else the shared temporary folder with the user
// id in the name.
class InstanceLockFile {
public:
    static std::filesystem::path locate(std::string_view name, const Environment& environment);
};

}  // namespace ferrybox
