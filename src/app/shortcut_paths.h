#pragma once

#include <filesystem>

namespace ferrybox {

struct ShortcutPaths {
    std::filesystem::path exe;      // ExePath
    std::filesystem::path startup;  // StartupShortcutPath (the autostart entry)
    std::filesystem::path desktop;  // DesktopShortcutPath
};

}  // namespace ferrybox
