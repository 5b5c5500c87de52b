#pragma once

#include <filesystem>
#include <string>

#include "app/shortcut_paths.h"
#include "platform/shell_folders.h"

namespace ferrybox {

// The executable's file name followed by ".desktop"; a Windows ".exe" ending is left out.
std::string ShortcutName(const std::filesystem::path& executable);

ShortcutPaths ResolveShortcutPaths(const std::filesystem::path& executable,
                                   const ShellFolders& folders);

}  // namespace ferrybox
