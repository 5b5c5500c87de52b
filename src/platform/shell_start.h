#pragma once

#include <expected>
#include <filesystem>

#include "platform/platform_error.h"

namespace ferrybox {

// Starts a script with the system's shell, without a window, as a process that outlives the
// program. Windows hands the file to its shell to open (ShellExecuteW, verb "open"), so a .cmd
// runs in a hidden command interpreter. Elsewhere /bin/sh runs it in a session of its own, with
// its standard streams on /dev/null and no other open file inherited (the instance lock above
// all), so that the program can end and a new instance can start cleanly.
class ShellStart {
public:
    static std::expected<void, PlatformError> hidden(const std::filesystem::path& file,
                                                     const std::filesystem::path& workDir);
};

}  // namespace ferrybox
