#pragma once

#include <string_view>

#include "app/run_mode.h"

namespace ferrybox {

// The first argument selects the settings window when, upper-cased and stripped of blanks and
// control characters at both ends, it reads "/SETUP".
bool IsSetupArgument(std::string_view firstArgument);

// Without data.ini, or with the setup argument, the window is shown; otherwise one cycle runs,
// and only the first instance that is set to start with the system stays in the tray.
RunMode DecideRunMode(bool settingsFileExists, bool setupArgument, bool firstInstance,
                      bool startWithSystem);

}  // namespace ferrybox
