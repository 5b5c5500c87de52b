#pragma once

#include <cstdio>

#include "app/startup_state.h"

namespace ferrybox {

class Clock;

// The one-shot run mode: one send cycle with no display, for cron and ssh. Returns the process's
// exit status (ExitStatus): kOk when every selected channel delivered or had nothing to
// deliver, kChannelFailed when one kept its queue, kPassStopped (with the reason on errors) when
// the pass could not start its work, kFault (with the message on errors) when a fault ended the
// cycle. verbose also writes the cycle's send-log lines to errors, in UTF-8.
int RunOneShot(const StartupState& state, Clock& clock, std::FILE* errors, bool verbose = false);

}  // namespace ferrybox
