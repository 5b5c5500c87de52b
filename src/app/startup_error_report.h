#pragma once

#include <cstdio>

#include "app/startup_state.h"
#include "platform/clock.h"

namespace ferrybox {

// A start-up error where nobody can see a box: the text goes to the standard error and, where
// the logs folder is there to take it, into the day's send log, so that whoever looks after a
// scheduled start finds it. The exit status for it.
int ReportUnseenStartupError(const StartupState& state, const Clock& clock, std::FILE* errors);

}  // namespace ferrybox
