#pragma once

#include <string>

namespace ferrybox {

// What one channel's queue came to in a pass.
struct ChannelPass {
    enum class Outcome { NotTried, Delivered, Failed };
    Outcome outcome = Outcome::NotTried;
    // For a failure: the text the channel gave for it (the last line it logged).
    std::string reason;
    // A file the channel cannot carry for its name stays queued while the rest goes.
    bool leftAFileQueued = false;

    friend bool operator==(const ChannelPass&, const ChannelPass&) = default;
};

struct CycleResult {
    // The status text for the tray hint.
    std::string statusText;
    ChannelPass email;
    ChannelPass ftp;
    // Why the pass could not start its work (export folder missing or refused, data.ini
    // unwritable, a setting that stops the pass); empty when it ran.
    std::string stopReason;
    // Why a new file could not reach every selected queue (a full disk, no permission) and
    // stayed in the export folder; empty when every new file was queued.
    std::string queueFailure;
    // The send log could not be written (a full disk): the reason, then the lines it lacks, one
    // a line; empty when it was written. The pass itself went on.
    std::string unwrittenLog;

    friend bool operator==(const CycleResult&, const CycleResult&) = default;
};

}  // namespace ferrybox
