#pragma once

#include <expected>
#include <filesystem>

#include "platform/platform_error.h"

namespace ferrybox {

// Hands a file to the Windows shell to open (ShellExecuteW, verb "open"), without a window:
// a .cmd script runs in a hidden command interpreter that outlives the program.
class ShellStart {
public:
    static std::expected<void, PlatformError> hidden(const std::filesystem::path& file,
                                                     const std::filesystem::path& workDir);
};

}  // namespace ferrybox
