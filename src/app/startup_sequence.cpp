/*
 * Fills one StartupState step by step and returns it early on a failed step, with whatever was
 * learned until then. A caller can tell how far it got: settingsLoaded is set after the settings,
 * dirs before the folders are made, and runMode only at the very end.
 */
#include "app/startup_sequence.h"

#include "app/resolve_shortcut_paths.h"
#include "app/run_mode_decision.h"
#include "app/working_dirs_setup.h"
#include "platform/is_first_instance.h"
#include "platform/shortcut_file.h"
#include "settings/settings_store.h"

namespace ferrybox {

StartupState RunStartupSequence(const StartupEnvironment& environment) {
    StartupState state;
    state.programDir = environment.programDir;
    // The lock is placed in the state so that it lives on after this function returns.
    bool firstInstance = IsFirstInstance(environment.instanceLockFile, state.instanceLock);

    state.shortcuts = ResolveShortcutPaths(environment.executable, environment.shellFolders);
    // From here on the autostart entry's existence is the setting to start with the system.
    state.settings.startWithSystem = ShortcutFile::exists(state.shortcuts.startup);
    state.settings.desktopShortcut = ShortcutFile::exists(state.shortcuts.desktop);

    auto settingsFile = environment.programDir / "data.ini";
    if (auto loaded = SettingsStore(settingsFile).LoadSettings(state.settings); !loaded) {
        state.error = loaded.error().message;
        return state;
    }
    state.settingsLoaded = true;

    // Stored before the folders are made, so that an error report can still find the logs path if
    // making them fails.
    state.dirs = WorkingDirsIn(environment.programDir);
    if (auto made = CreateWorkingDirs(*state.dirs); !made) {
        state.error = made.error().message;
        return state;
    }

    std::error_code error;
    // A failed check counts as a missing file, which leads to the settings window.
    bool settingsFileExists = std::filesystem::exists(settingsFile, error);
    std::string_view firstArgument =
        environment.arguments.empty() ? std::string_view{} : environment.arguments.front();
    state.runMode = DecideRunMode(settingsFileExists, IsSetupArgument(firstArgument), firstInstance,
                                  state.settings.startWithSystem);
    return state;
}

}  // namespace ferrybox
