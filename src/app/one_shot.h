#pragma once

#include <cstdio>

#include "app/startup_state.h"

namespace ferrybox {

class Clock;

// The one-shot run mode: one send cycle with no display, for cron and ssh. Returns the process's
// exit status: 0 after the cycle, 1 (with the message on errors) when a fault ended it.
int RunOneShot(const StartupState& state, Clock& clock, std::FILE* errors);

}  // namespace ferrybox
