#pragma once

#include <expected>
#include <filesystem>
#include <string_view>

#include "update/replacement.h"

namespace ferrybox {

// The Windows form of the replacement: the checked bytes of the new executable become
// Temp\ferrybox.tmp, update.cmd is written beside it, and the shell runs the script hidden. The
// script waits until the old executable can be deleted (the program has ended), copies the new
// one in its place and starts it without arguments.
class WindowsReplacement final : public Replacement {
public:
    static constexpr std::string_view kScriptName = "update.cmd";

    // oldPid is not needed: the script waits on the executable file itself.
    WindowsReplacement(Paths paths, int oldPid, ScriptLauncher& launcher);

    // verifiedExecutable: the bytes whose signature was checked; they are written again over the
    // downloaded file, so the script copies exactly what was checked.
    std::expected<void, UpdateError> start(std::string_view verifiedExecutable) const override;

private:
    Paths m_paths;
    ScriptLauncher* m_launcher;
};

}  // namespace ferrybox
