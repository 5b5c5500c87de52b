#pragma once

#include <filesystem>
#include <string>

namespace ferrybox {

// A shortcut to the program as a freedesktop desktop entry (the form that autostart folders and
// desktops read). Failures are reported only as false: a missing shortcut is tried again later.
class ShortcutFile {
public:
    static bool exists(const std::filesystem::path& shortcutPath);
    // Writes an application entry that starts targetExe with no arguments and no working folder
    // of its own; the shortcut's folder is made when it is missing.
    static bool create(const std::filesystem::path& shortcutPath,
                       const std::filesystem::path& targetExe);
    static bool remove(const std::filesystem::path& shortcutPath);

    // The entry's text; empty when a path cannot be written in an entry (no valid UTF-8).
    static std::string entryText(const std::filesystem::path& shortcutPath,
                                 const std::filesystem::path& targetExe);
    // targetExe as one quoted argument of the Exec key.
    static std::string execValue(const std::filesystem::path& targetExe);
};

}  // namespace ferrybox
