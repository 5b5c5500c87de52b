#include "transfer/email/message_stream.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace ferrybox {
void MessageStream::addText(std::string text) { m_pieces.push_back({std::move(text), nullptr}); }

void MessageStream::addAttachment(AttachmentSource& source) { m_pieces.push_back({{}, &source}); }

std::uint64_t MessageStream::size() const {
    std::uint64_t total = 0;
    for (const auto& piece : m_pieces)
        total += piece.attachment ? piece.attachment->encodedSize() : piece.text.size();
    return total;
}

void MessageStream::rewind() {
    for (auto& piece : m_pieces)
        if (piece.attachment) piece.attachment->rewind();
    m_nextPiece = 0;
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
    while (m_pending.size() < kReadBytes && m_nextPiece < m_pieces.size()) {
        auto& piece = m_pieces[m_nextPiece];
        if (!piece.attachment) {
            m_pending += piece.text;
            ++m_nextPiece;
            continue;
        }
        switch (piece.attachment->appendNextBlock(m_pending)) {
            case AttachmentSource::Block::Failed:
                return false;
            case AttachmentSource::Block::Last:
                ++m_nextPiece;
                break;
            case AttachmentSource::Block::More:
                break;
        }
    }
    return true;
}

}  // namespace ferrybox
