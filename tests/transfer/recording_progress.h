#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "transfer/progress_sink.h"

namespace ferrybox::test {

// What a channel reported while it delivered: each file as "<channel> <index>/<count> <name>",
// and the last byte counts.
class RecordingProgress : public ProgressSink {
public:
    void fileStarted(std::string_view channel, std::size_t index, std::size_t count,
                     const std::filesystem::path& file) override {
        started.push_back(std::string(channel) + " " + std::to_string(index) + "/" +
                          std::to_string(count) + " " + file.filename().string());
    }
    void bytesSent(std::uint64_t sentSoFar, std::uint64_t total) override {
        lastSent = sentSoFar;
        lastTotal = total;
    }
    std::vector<std::string> started;
    std::uint64_t lastSent = 0;
    std::uint64_t lastTotal = 0;
};

}  // namespace ferrybox::test
