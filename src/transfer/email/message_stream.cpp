/*
 * Serves a message to libcurl as one run of bytes. Each read drains a pending run, which is
 * refilled from the parts' texts and encoded bodies in turn. The size is summed from the same
 * parts, so they must not change between sizing and reading.
 */
#include "transfer/email/message_stream.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace ferrybox {
std::uint64_t MessageStream::size() const {
    if (!m_parts) return 0;
    std::uint64_t total = 0;
    for (std::size_t index = 0; index < m_parts->count(); ++index)
        total += m_parts->textBefore(index).size() + m_parts->bodySize(index);
    return total + m_parts->textBefore(m_parts->count()).size();
}

void MessageStream::rewind() {
    if (m_body) m_body->rewind();
    m_body = nullptr;
    m_part = 0;
    m_ended = false;
    m_pending.clear();
    m_pendingAt = 0;
}

std::size_t MessageStream::read(char* buffer, std::size_t size, std::size_t items, void* arg) {
    return static_cast<MessageStream*>(arg)->readInto(buffer, size * items);
}

int MessageStream::seek(void* arg, std::int64_t offset, int origin) {
    // libcurl only ever rewinds an upload to its start before sending it again.
    if (offset != 0 || origin != SEEK_SET) return CURL_SEEKFUNC_CANTSEEK;
    static_cast<MessageStream*>(arg)->rewind();
    return CURL_SEEKFUNC_OK;
}

// A run longer than capacity is handed out over several calls. After the closing text a refill
// adds nothing, so the count is 0, which libcurl takes as the end of the upload.
std::size_t MessageStream::readInto(char* buffer, std::size_t capacity) {
    if (m_pendingAt == m_pending.size() && !refill()) return CURL_READFUNC_ABORT;
    auto count = std::min(capacity, m_pending.size() - m_pendingAt);
    std::memcpy(buffer, m_pending.data() + m_pendingAt, count);
    m_pendingAt += count;
    return count;
}

bool MessageStream::refill() {
    m_pending.clear();
    m_pendingAt = 0;
    // kReadBytes is a threshold, not a cap: the piece that crosses it is kept whole.
    while (m_pending.size() < kReadBytes && m_parts && !m_ended) {
        if (!m_body) {
            m_pending += m_parts->textBefore(m_part);
            if (m_part == m_parts->count()) {
                m_ended = true;
            } else {
                m_body = &m_parts->body(m_part);
            }
            continue;
        }
        switch (m_body->appendNextBlock(m_pending)) {
            case AttachmentSource::Block::Failed:
                // Bytes already gathered in this run are dropped, as the caller aborts the
                // transfer.
                return false;
            case AttachmentSource::Block::Last:
                // With no body set, the next pass fetches the following part's text, or the
                // closing one.
                m_body = nullptr;
                ++m_part;
                break;
            case AttachmentSource::Block::More:
                break;
        }
    }
    return true;
}

}  // namespace ferrybox
