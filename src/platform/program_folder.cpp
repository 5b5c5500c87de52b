/*
 * Picks the folder for the program's files: the configured one first, then the per-user one for an
 * installed copy, else the executable's own. choose() only decides, while locate() also creates
 * the folder when the per-user one was picked.
 */
#include "platform/program_folder.h"

#include "platform/path_text.h"

namespace ferrybox {

std::optional<std::filesystem::path> ProgramFolder::configuredHome(const Environment& environment) {
    auto home = environment.get("FERRYBOX_HOME");
    if (!home) return std::nullopt;
    auto configured = PathText::fromText(*home);
    std::error_code error;
    auto absolute = std::filesystem::absolute(configured, error);
    return error ? configured : absolute;
}

std::filesystem::path ProgramFolder::choose(const std::filesystem::path& executable,
                                            const Environment& environment) {
    if (auto home = configuredHome(environment)) return *home;
    if (isInstalledCopy(executable)) {
        // With no per-user folder to be found, even an installed copy falls back to the
        // executable's folder.
        if (auto perUser = perUserFolder(environment); !perUser.empty()) return perUser;
    }
    return executable.parent_path();
}

std::filesystem::path ProgramFolder::locate(const std::filesystem::path& executable,
                                            const Environment& environment) {
    auto folder = choose(executable, environment);
    // A configured home or the executable's folder is returned as it is, without being created
    // here.
    if (configuredHome(environment) || folder == executable.parent_path()) return folder;
    createPerUserFolder(folder);
    return folder;
}

}  // namespace ferrybox
