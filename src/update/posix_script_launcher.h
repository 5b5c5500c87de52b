#pragma once

#include "update/script_launcher.h"

namespace ferrybox {

// Runs a script with /bin/sh in a new session, detached from the program: its standard streams
// go to /dev/null and it inherits no other open file (the instance lock above all), so the
// program can end and a new instance can start cleanly.
class PosixScriptLauncher final : public ScriptLauncher {
public:
    std::expected<void, UpdateError> startDetached(const std::filesystem::path& script,
                                                   const std::filesystem::path& workDir) override;
};

}  // namespace ferrybox
