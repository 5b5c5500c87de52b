#pragma once

namespace ferrybox {

struct StartupState;

// Runs the settings and resident run modes (and a start-up that stopped on an error) with the
// tray icon, the settings window and the timers; returns the process's exit status.
int RunDesktopProgram(int argc, char** argv, StartupState& state);

}  // namespace ferrybox
