#pragma once

#include <chrono>
#include <cstdint>

namespace ferrybox {

// Bounds of the downloads of the update check, so that a dead, broken or hostile update site
// cannot hold the program or fill its disk.
struct DownloadLimits {
    std::chrono::milliseconds connect{15000};
    // The transfer fails when it runs slower than minBytesPerSecond for this long; a site that
    // sends nothing at all fails after it as well.
    std::chrono::seconds stall{30};
    // A body trickled a few bytes a second would otherwise hold the check for hours.
    long minBytesPerSecond = 1024;
    // One file, however steadily it comes.
    std::chrono::seconds total{600};
    std::uint64_t maxBytes = 256ull * 1024 * 1024;
    // Every download of one check together.
    std::uint64_t checkBytes = 512ull * 1024 * 1024;
};

}  // namespace ferrybox
