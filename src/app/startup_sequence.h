#pragma once

#include "app/startup_environment.h"
#include "app/startup_state.h"

namespace ferrybox {

// The start-up steps that need no screen, in their order: the single-instance test, the shortcut
// paths and whether the shortcuts exist, the settings, the working folders and the run mode. The
// first step that fails leaves its text in the state's error and ends the sequence.
StartupState RunStartupSequence(const StartupEnvironment& environment);

}  // namespace ferrybox
