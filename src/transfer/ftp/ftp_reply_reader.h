#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "transfer/ftp/ftp_reply.h"

namespace ferrybox {

// The reply that grew past FtpReplyReader::kMaxReplyBytes without ending.
struct FtpReplyTooLong {};

// Cuts what arrives on an FTP control connection into replies. Each byte is looked at once, so
// a reply that never ends costs its length, not its length squared, and it stops at a cap
// instead of growing without end.
class FtpReplyReader {
public:
    // Far above any sound reply (a long multi-line HELP or FEAT runs to a few KiB).
    static constexpr std::size_t kMaxReplyBytes = 64 * 1024;

    // What arrived, in order.
    void add(std::string_view bytes) { m_pending.append(bytes); }

    // The next complete reply; nothing while its last line is still missing. A line that does
    // not start with three digits ends the reply with code 0, which no caller takes as success.
    // Once the reply being read is past the cap, every call fails: the connection can't be
    // trusted to be in step any more.
    std::expected<std::optional<FtpReply>, FtpReplyTooLong> next();

private:
    // Adds one line to the reply being read; true when it is the reply's last.
    bool takeLine(std::string_view line);

    std::string m_pending;      // bytes not yet taken into a line
    std::size_t m_scanned = 0;  // of m_pending, already searched for a line end
    int m_code = -1;            // of the reply being read; -1 before its first line
    std::string m_text;
    std::size_t m_replyBytes = 0;  // of the reply being read, its lines' bytes taken so far
    bool m_tooLong = false;
};

}  // namespace ferrybox
