#pragma once

#include <cstddef>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform_error.h"

namespace ferrybox {

// The lines one pass adds to the day's send log. A pass over a long queue writes a line per
// file; holding them all until the end would make its memory grow with the queue, so once enough
// have gathered they are appended to the log file and let go. A log without a file keeps every
// line, for a caller that reads them itself.
class SendLog {
public:
    SendLog() = default;
    explicit SendLog(std::filesystem::path file);

    void add(std::string line);
    // Lines added in all, written out or not.
    std::size_t count() const { return m_count; }
    // The line added last; empty when there is none.
    const std::string& last() const;
    // The lines not written out yet: all of them in a log without a file.
    const std::vector<std::string>& lines() const { return m_pending; }

    // Appends what is left to the file. A failed write keeps its lines for this last one, so an
    // error here means that lines are missing from the file.
    std::expected<void, PlatformError> finish();

private:
    void writeOutWhenFull();

    std::optional<std::filesystem::path> m_file;
    std::vector<std::string> m_pending;
    std::size_t m_pendingBytes = 0;
    std::size_t m_count = 0;
    std::string m_lastWritten;
    bool m_writeFailed = false;
};

}  // namespace ferrybox
