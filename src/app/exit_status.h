#pragma once

namespace ferrybox {

// What the process's exit status tells cron and scripts.
struct ExitStatus {
    // Every selected channel delivered or had nothing to deliver; or help and version shown.
    static constexpr int kOk = 0;
    // A start-up error, or a fault that ended the pass before it was done.
    static constexpr int kFault = 1;
    // The settings window was asked for where there is no desktop to show it.
    static constexpr int kNoDesktop = 2;
    // The pass ran, and at least one channel failed: its files stay queued for the next pass.
    static constexpr int kChannelFailed = 3;
    // The pass could not start its work: the export folder is missing or refused, or data.ini
    // cannot be written. New files stay where they are; files already queued may still have
    // gone. Takes precedence over kChannelFailed.
    static constexpr int kPassStopped = 4;
    // An unknown option (EX_USAGE of sysexits.h).
    static constexpr int kUsage = 64;
};

}  // namespace ferrybox
