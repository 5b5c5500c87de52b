#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "update/replacement.h"

namespace ferrybox {

// The POSIX form of the replacement. The checked bytes of the new executable are written beside
// the old one under a hidden name with the old one's permissions; a shell script in Temp waits
// for the old process to end, renames the new file over the old one (atomic, on one file
// system) and starts it detached, without arguments, in the program folder.
class PosixReplacement final : public Replacement {
public:
    static constexpr std::string_view kScriptName = "update.sh";

    PosixReplacement(Paths paths, int oldPid, ScriptLauncher& launcher);

    std::expected<void, UpdateError> start(std::string_view verifiedExecutable) const override;

    // Where the new executable waits for the old process to end.
    static std::filesystem::path stagedPathFor(const std::filesystem::path& executable);
    static std::string scriptText(int oldPid, const std::filesystem::path& staged,
                                  const std::filesystem::path& executable,
                                  const std::filesystem::path& programDir);
    // The text in single quotes for /bin/sh, whatever characters it holds.
    static std::string shellQuoted(std::string_view text);

private:
    std::expected<void, UpdateError> stage(std::string_view bytes) const;

    Paths m_paths;
    int m_oldPid;
    ScriptLauncher* m_launcher;
};

}  // namespace ferrybox
