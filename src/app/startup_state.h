#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "app/run_mode.h"
#include "app/shortcut_paths.h"
#include "platform/file_lock.h"
#include "settings/live_settings.h"
#include "transfer/working_dirs.h"

namespace ferrybox {

// What the start-up sequence leaves behind for the rest of the program's life. A non-empty error
// means the sequence stopped at that step and the later fields keep their defaults; runMode is
// then empty. dirs holds the folders' paths from the moment they are known, even when making
// one of them failed, so whoever runs a cycle must check that they exist.
struct StartupState {
    std::filesystem::path programDir;
    ShortcutPaths shortcuts;
    LiveSettings settings;
    std::optional<WorkingDirs> dirs;
    std::optional<RunMode> runMode;
    std::string error;
    bool settingsLoaded = false;
    // Held while this process runs when it was the first instance; the system drops it on exit.
    std::optional<FileLock> instanceLock;
};

}  // namespace ferrybox
