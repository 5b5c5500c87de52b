/*
 * Puts the checked executable and update.cmd into tempDir, then has the launcher start the script
 * with the program folder as its second argument. start() writes the update before the script, and
 * a failed write ends it there with a Replacement error, so the launcher is reached only when both
 * files are written. The launcher is kept by address and must outlive the object.
 */
#include "update/windows_replacement.h"

#include <string>

#include "platform/atomic_file.h"
#include "platform/path_text.h"
#include "update/system_short_paths.h"
#include "update/windows_update_script.h"

namespace ferrybox {
namespace {

std::string withTrailingSeparator(std::string folder) {
    if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += '\\';
    return folder;
}

}  // namespace

std::unique_ptr<Replacement> Replacement::forThisSystem(Paths paths, int oldPid,
                                                        ScriptLauncher& launcher) {
    return std::make_unique<WindowsReplacement>(std::move(paths), oldPid, launcher);
}

WindowsReplacement::WindowsReplacement(Paths paths, int, ScriptLauncher& launcher)
    : m_paths(std::move(paths)), m_launcher(&launcher) {}

std::expected<void, UpdateError> WindowsReplacement::start(
    std::string_view verifiedExecutable) const {
    auto update = m_paths.tempDir / "ferrybox.tmp";
    if (auto written = AtomicFile::write(update, verifiedExecutable); !written) {
        return std::unexpected(
            UpdateError{UpdateError::Kind::Replacement, written.error().message});
    }
    SystemShortPaths shortPaths;
    auto text = WindowsUpdateScript::bytes(withTrailingSeparator(PathText::of(m_paths.programDir)),
                                           PathText::of(m_paths.executable.filename()), shortPaths);
    auto script = m_paths.tempDir / std::string(kScriptName);
    if (auto written = AtomicFile::write(script, text); !written) {
        return std::unexpected(
            UpdateError{UpdateError::Kind::Replacement, written.error().message});
    }
    return m_launcher->startDetached(script, m_paths.programDir);
}

}  // namespace ferrybox
