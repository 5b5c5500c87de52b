/*
 * Lets a test run an update up to the hand-over: it reports success, starts nothing and keeps the
 * paths it was given.
 */
#pragma once

#include <filesystem>
#include <optional>

#include "update/script_launcher.h"

namespace ferrybox::test {

// Takes note of the script instead of starting it.
class RecordingLauncher final : public ScriptLauncher {
public:
    std::expected<void, UpdateError> startDetached(const std::filesystem::path& script,
                                                   const std::filesystem::path& workDir) override {
        startedScript = script;
        startedIn = workDir;
        return {};
    }

    // Empty until the first call, which shows that nothing was handed over; a later call replaces
    // both paths.
    std::optional<std::filesystem::path> startedScript;
    std::optional<std::filesystem::path> startedIn;
};

}  // namespace ferrybox::test
