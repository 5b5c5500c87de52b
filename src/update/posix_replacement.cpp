#include "update/posix_replacement.h"

#include "platform/atomic_file.h"

namespace ferrybox {

std::unique_ptr<Replacement> Replacement::forThisSystem(Paths paths, int oldPid,
                                                        ScriptLauncher& launcher) {
    return std::make_unique<PosixReplacement>(std::move(paths), oldPid, launcher);
}

PosixReplacement::PosixReplacement(Paths paths, int oldPid, ScriptLauncher& launcher)
    : m_paths(std::move(paths)), m_oldPid(oldPid), m_launcher(&launcher) {}

std::filesystem::path PosixReplacement::stagedPathFor(const std::filesystem::path& executable) {
    return executable.parent_path() / ("." + executable.filename().string() + ".update");
}

std::string PosixReplacement::shellQuoted(std::string_view text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

std::string PosixReplacement::scriptText(int oldPid, const std::filesystem::path& staged,
                                         const std::filesystem::path& executable,
                                         const std::filesystem::path& programDir) {
    std::string text = "#!/bin/sh\n";
    text += "# Installs a checked ferrybox update once the running program has ended.\n";
    text += "pid=" + std::to_string(oldPid) + "\n";
    text += "staged=" + shellQuoted(staged.string()) + "\n";
    text += "target=" + shellQuoted(executable.string()) + "\n";
    text += "folder=" + shellQuoted(programDir.string()) + "\n";
    text += "running() {\n";
    text += "    kill -0 \"$pid\" 2>/dev/null || return 1\n";
    // A program that has ended but whose parent has not reaped it yet holds nothing any more.
    text += "    state=$(sed -n 's/^.*) \\(.\\).*$/\\1/p' \"/proc/$pid/stat\" 2>/dev/null)\n";
    text += "    [ \"$state\" != Z ]\n";
    text += "}\n";
    text += "while running; do\n";
    text += "    sleep 1\n";
    text += "done\n";
    // Only the script whose rename succeeded starts the program: a second script left by an
    // earlier check of the same run finds nothing staged and ends quietly.
    text += "mv -f -- \"$staged\" \"$target\" || exit 1\n";
    text += "cd -- \"$folder\" || exit 1\n";
    text += "exec \"$target\" </dev/null >/dev/null 2>&1\n";
    return text;
}

std::expected<void, UpdateError> PosixReplacement::stage(std::string_view bytes) const {
    // The new executable runs with the permissions the old one was given.
    auto staged =
        AtomicFile::writeLike(stagedPathFor(m_paths.executable), bytes, m_paths.executable);
    if (!staged)
        return std::unexpected(UpdateError{UpdateError::Kind::Replacement, staged.error().message});
    return {};
}

std::expected<void, UpdateError> PosixReplacement::start(
    std::string_view verifiedExecutable) const {
    // "kill -0 0" would answer for the whole process group and the script would never end.
    if (m_oldPid <= 0)
        return std::unexpected(
            UpdateError{UpdateError::Kind::Replacement,
                        "Обновление не запущено: неизвестен номер процесса программы"});
    if (auto staged = stage(verifiedExecutable); !staged) return staged;
    auto script = m_paths.tempDir / std::string(kScriptName);
    auto text = scriptText(m_oldPid, stagedPathFor(m_paths.executable), m_paths.executable,
                           m_paths.programDir);
    if (auto written = AtomicFile::write(script, text, AtomicFile::NewFileMode::OwnerOnly);
        !written) {
        return std::unexpected(
            UpdateError{UpdateError::Kind::Replacement, written.error().message});
    }
    return m_launcher->startDetached(script, m_paths.programDir);
}

}  // namespace ferrybox
