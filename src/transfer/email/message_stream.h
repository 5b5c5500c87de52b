#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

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

    // What the message is made of: a text before each part's body and one after the last. Each
    // piece is asked for only when the stream reaches it, so a message of ten thousand parts
    // holds one part's text and source at a time, not ten thousand.
    class Parts {
    public:
        virtual ~Parts() = default;
        virtual std::size_t count() const = 0;
        // The text before body index; at index == count(), the text that ends the message.
        virtual std::string textBefore(std::size_t index) const = 0;
        // The length of body index as its source will encode it.
        virtual std::uint64_t bodySize(std::size_t index) const = 0;
        // The source of body index, good until the next call.
        virtual AttachmentSource& body(std::size_t index) = 0;
    };

    MessageStream() = default;
    // parts must outlive the stream's reads.
    explicit MessageStream(Parts& parts) : m_parts(&parts) {}

    // Bytes the stream will produce in all, for the message's SIZE.
    std::uint64_t size() const;
    // Back to the first byte, for another attempt.
    void rewind();

    // CURLOPT_READFUNCTION and CURLOPT_SEEKFUNCTION; arg is the MessageStream.
    static std::size_t read(char* buffer, std::size_t size, std::size_t items, void* arg);
    static int seek(void* arg, std::int64_t offset, int origin);

private:
    std::size_t readInto(char* buffer, std::size_t capacity);
    // Refills the pending run; false when an attachment could not be read.
    bool refill();

    Parts* m_parts = nullptr;
    // The part whose text comes next, or whose body is being read.
    std::size_t m_part = 0;
    AttachmentSource* m_body = nullptr;
    bool m_ended = false;
    std::string m_pending;
    std::size_t m_pendingAt = 0;
};

}  // namespace ferrybox
