#pragma once

#include <string>

namespace ferrybox {

struct CycleResult {
    // A cycle was already running in this process, so this request did nothing.
    bool skipped = false;
    // The status text for the tray hint; empty when skipped.
    std::string statusText;
};

}  // namespace ferrybox
