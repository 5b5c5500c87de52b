#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace ferrybox {

// Where a delivery reports how far it has come, so the desktop can show it while a cycle runs.
// Calls arrive on the thread that runs the cycle.
class ProgressSink {
public:
    virtual ~ProgressSink() = default;
    // channel is "FTP" or "Email"; index counts from 1.
    virtual void fileStarted(std::string_view channel, std::size_t index, std::size_t count,
                             const std::filesystem::path& file) = 0;
    virtual void bytesSent(std::uint64_t sentSoFar, std::uint64_t total) = 0;
};

}  // namespace ferrybox
