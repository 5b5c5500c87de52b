#pragma once

#include "update/script_launcher.h"

namespace ferrybox {

// Starts the replacement script through the system's shell (ShellStart::hidden): hidden, and
// as a process of its own that outlives the program.
class SystemScriptLauncher final : public ScriptLauncher {
public:
    std::expected<void, UpdateError> startDetached(const std::filesystem::path& script,
                                                   const std::filesystem::path& workDir) override;
};

}  // namespace ferrybox
