#include "transfer/send_log.h"

#include <utility>

#include "platform/text_file.h"

namespace ferrybox {
namespace {

// About two thousand file lines: a queue of ten thousand files takes a handful of writes, each
// with its flush, and the pass holds no more than this of its log at a time.
constexpr std::size_t kWriteOutBytes = 256 * 1024;

}  // namespace

SendLog::SendLog(std::filesystem::path file) : m_file(std::move(file)) {}

void SendLog::add(std::string line) {
    m_pendingBytes += line.size();
    m_pending.push_back(std::move(line));
    ++m_count;
    writeOutWhenFull();
}

const std::string& SendLog::last() const {
    return m_pending.empty() ? m_lastWritten : m_pending.back();
}

void SendLog::writeOutWhenFull() {
    // After a failed write the lines stay for the one at the end, which reports the fault.
    if (!m_file || m_writeFailed || m_pendingBytes < kWriteOutBytes) return;
    if (!TextFile::appendLines(*m_file, m_pending)) {
        m_writeFailed = true;
        return;
    }
    m_lastWritten = std::move(m_pending.back());
    m_pending.clear();
    m_pendingBytes = 0;
}

std::expected<void, PlatformError> SendLog::finish() {
    if (!m_file || m_pending.empty()) return {};
    auto written = TextFile::appendLines(*m_file, m_pending);
    if (!written) return written;
    m_lastWritten = std::move(m_pending.back());
    m_pending.clear();
    m_pendingBytes = 0;
    return {};
}

}  // namespace ferrybox
