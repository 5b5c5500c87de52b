#pragma once

#include <expected>
#include <filesystem>

#include "update/update_error.h"

namespace ferrybox {

// Starts the replacement script as a process of its own that outlives the program.
class ScriptLauncher {
public:
    virtual ~ScriptLauncher() = default;
    virtual std::expected<void, UpdateError> startDetached(
        const std::filesystem::path& script, const std::filesystem::path& workDir) = 0;
};

}  // namespace ferrybox
