#pragma once

#include <expected>
#include <filesystem>

#include "platform/platform_error.h"

namespace ferrybox {

class FileMove {
public:
    // Moves source to target and fails, leaving both alone, when target exists: the first file
    // of a name that reaches an archive stays there. Works across file systems by copying.
    static std::expected<void, PlatformError> moveNoReplace(const std::filesystem::path& source,
                                                            const std::filesystem::path& target);
};

}  // namespace ferrybox
