#pragma once

#include <chrono>
#include <cstdint>

namespace ferrybox {

// Bounds of one download, so that a dead or broken update site cannot hold the program or
// fill its disk.
struct DownloadLimits {
    std::chrono::milliseconds connect{15000};
    // The transfer fails when no byte arrives for this long.
    std::chrono::seconds stall{30};
    std::uint64_t maxBytes = 256ull * 1024 * 1024;
};

}  // namespace ferrybox
