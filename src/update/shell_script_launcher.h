#pragma once

#include "update/script_launcher.h"

namespace ferrybox {

// Hands update.cmd to the Windows shell, hidden; the command interpreter that runs it outlives
// the program.
class ShellScriptLauncher final : public ScriptLauncher {
public:
    std::expected<void, UpdateError> startDetached(const std::filesystem::path& script,
                                                   const std::filesystem::path& workDir) override;
};

}  // namespace ferrybox
