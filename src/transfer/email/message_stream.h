#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "transfer/email/attachment_source.h"

namespace ferrybox {

// The whole message as libcurl's upload reads it: fixed texts (headers, boundaries) and the
// encoded attachments between them, produced as libcurl asks. Pieces are gathered into runs of
// at least kReadBytes, so every read hands libcurl a full buffer however small the files are.
class MessageStream {
public:
    // What libcurl is asked to read at a time (its upload buffer). Larger than libcurl's 64 KiB
    // default: every read costs a pass over the bytes for dot-stuffing and a socket write, and
    // fewer, larger ones leave more of the wire's time to the server.
    static constexpr std::size_t kReadBytes = 512 * 1024;

    void addText(std::string text);
    void addAttachment(AttachmentSource& source);

    // Bytes the stream will produce in all, for the message's SIZE.
    std::uint64_t size() const;
    // Back to the first byte, for another attempt.
    void rewind();

    // CURLOPT_READFUNCTION and CURLOPT_SEEKFUNCTION; arg is the MessageStream.
    static std::size_t read(char* buffer, std::size_t size, std::size_t items, void* arg);
    static int seek(void* arg, std::int64_t offset, int origin);

private:
    struct Piece {
        std::string text;
        AttachmentSource* attachment = nullptr;
    };

    std::size_t readInto(char* buffer, std::size_t capacity);
    // Refills the pending run; false when an attachment could not be read.
    bool refill();

    std::vector<Piece> m_pieces;
    std::size_t m_nextPiece = 0;
    std::string m_pending;
    std::size_t m_pendingAt = 0;
};

}  // namespace ferrybox
