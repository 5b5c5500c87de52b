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
// means the sequence stopped at that step: every later field keeps its default, and runMode is
// empty, so no send cycle may run until the working folders are in place.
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
