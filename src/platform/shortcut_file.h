#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/environment.h"

namespace ferrybox {

// A shortcut to the program: a freedesktop desktop entry (the form that autostart folders and
// desktops read), on Windows a shell link (.lnk). Failures are reported only as false: a missing
// shortcut is tried again later.
class ShortcutFile {
public:
    // What an entry carries besides the executable.
    struct Details {
        // A theme icon name or an absolute picture file; empty: no icon.
        std::string icon;
        // The program folder the entry starts the program with (FERRYBOX_HOME); empty: none.
        std::filesystem::path home;
    };

    // The theme name of the installed icon, and the picture a portable copy puts beside itself.
    static constexpr char kIconName[] = "ferrybox";
    static constexpr char kIconFileName[] = "ferrybox.svg";
    // How a shortcut's file name ends.
    static const std::string_view kFileEnding;

    static bool exists(const std::filesystem::path& shortcutPath);
    // Writes an executable application entry that starts targetExe with no arguments and no
    // working folder of its own, with the details this process gives (detailsFor); the
    // shortcut's folder is made when it is missing.
    static bool create(const std::filesystem::path& shortcutPath,
                       const std::filesystem::path& targetExe);
    static bool create(const std::filesystem::path& shortcutPath,
                       const std::filesystem::path& targetExe, const Details& details);
    static bool remove(const std::filesystem::path& shortcutPath);

    // FERRYBOX_HOME of the environment as an absolute path, and the icon: the installed theme
    // icon for an installed copy, else the picture beside targetExe, written there when missing.
    static Details detailsFor(const std::filesystem::path& targetExe,
                              const Environment& environment);

    // Windows: the target a shell link names; empty when it cannot be read.
    static std::filesystem::path targetOf(const std::filesystem::path& shortcutPath);

    // The desktop entry's text; empty when a path cannot be written in an entry (no valid UTF-8).
    static std::string entryText(const std::filesystem::path& shortcutPath,
                                 const std::filesystem::path& targetExe,
                                 const Details& details = {});
    // The Exec key's value: targetExe as one quoted argument, behind "env" and the program
    // folder's assignment (one quoted argument too) when home is given.
    static std::string execValue(const std::filesystem::path& targetExe,
                                 const std::filesystem::path& home = {});
};

}  // namespace ferrybox
