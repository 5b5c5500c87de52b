#pragma once

#include <expected>
#include <filesystem>

#include "platform/platform_error.h"

namespace ferrybox {

class FileReadCheck {
public:
    // Succeeds when path names a regular file (not through a symbolic link) that this process
    // can open for reading. Opening never blocks, so a pipe put in a file's place is refused too.
    static std::expected<void, PlatformError> regularAndReadable(const std::filesystem::path& path);
};

}  // namespace ferrybox
