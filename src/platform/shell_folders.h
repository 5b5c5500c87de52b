#pragma once

#include <filesystem>
#include <string_view>

#include "platform/environment.h"

namespace ferrybox {

// The user's folders that hold the program's two shortcuts.
struct ShellFolders {
    // Entries here start with the user's session: $XDG_CONFIG_HOME/autostart, by default
    // ~/.config/autostart.
    std::filesystem::path startup;
    // XDG_DESKTOP_DIR from $XDG_CONFIG_HOME/user-dirs.dirs, by default ~/Desktop.
    std::filesystem::path desktop;

    static ShellFolders locate(const Environment& environment);

    // The desktop folder named by the text of a user-dirs.dirs file; empty when it names none.
    static std::filesystem::path desktopFromUserDirs(std::string_view fileText,
                                                     const std::filesystem::path& home);
};

}  // namespace ferrybox
