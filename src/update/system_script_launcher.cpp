#include "update/system_script_launcher.h"

#include "platform/shell_start.h"

namespace ferrybox {

// The shell's refusal is reported: a program that closed for a script that never ran would
// stay closed until someone starts it by hand.
std::expected<void, UpdateError> SystemScriptLauncher::startDetached(
    const std::filesystem::path& script, const std::filesystem::path& workDir) {
    if (auto started = ShellStart::hidden(script, workDir); !started) {
        return std::unexpected(
            UpdateError{UpdateError::Kind::Replacement, started.error().message});
    }
    return {};
}

}  // namespace ferrybox
