/*
 * Finds the autostart and desktop folders. Both depend on the configuration folder, so that is
 * settled first, from the environment or as ~/.config.
 */
#include <fstream>
#include <iterator>
#include <string>

#include "platform/home_folder.h"
#include "platform/shell_folders.h"

namespace ferrybox {
namespace {

std::string readWholeFile(const std::filesystem::path& path) {
    std::ifstream stream(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

}  // namespace

ShellFolders ShellFolders::locate(const Environment& environment) {
    std::filesystem::path home = HomeFolder::locate(environment);
    std::filesystem::path configHome = home / ".config";
    // A relative XDG_CONFIG_HOME is ignored and the default stays.
    if (auto configured = environment.get("XDG_CONFIG_HOME");
        configured && configured->starts_with('/')) {
        configHome = *configured;
    }
    ShellFolders folders;
    folders.startup = configHome / "autostart";
    // A user-dirs.dirs that cannot be opened reads as empty text, which names no desktop, so the
    // ~/Desktop fallback below applies.
    folders.desktop = desktopFromUserDirs(readWholeFile(configHome / "user-dirs.dirs"), home);
    if (folders.desktop.empty()) folders.desktop = home / "Desktop";
    return folders;
}

}  // namespace ferrybox
