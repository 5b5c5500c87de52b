#pragma once

#include <expected>
#include <filesystem>

#include "platform/platform_error.h"

namespace ferrybox {

class OwnerOnlyFolder {
public:
    // Makes one missing folder (not its parents) that only its owner can enter, whatever the
    // umask. An existing folder is left as it is; a path taken by anything else is an error.
    static std::expected<void, PlatformError> make(const std::filesystem::path& folder);
};

}  // namespace ferrybox
