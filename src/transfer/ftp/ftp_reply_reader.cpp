/*
 * Parses replies piece by piece, keeping its place between calls. next() takes whole lines out of
 * m_pending and hands them to takeLine(), which gathers code and text in members, so one reply may
 * span many add() and next() calls. Code, text and byte count start afresh after each finished
 * reply, but the too-long state stays for good.
 */
#include "transfer/ftp/ftp_reply_reader.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace ferrybox {
namespace {

bool startsWithCode(std::string_view line) {
    return line.size() >= 3 && std::isdigit(static_cast<unsigned char>(line[0])) &&
           std::isdigit(static_cast<unsigned char>(line[1])) &&
           std::isdigit(static_cast<unsigned char>(line[2]));
}

int codeOf(std::string_view line) {
    return (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0');
}

std::string_view withoutLineEnd(std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    return line;
}

}  // namespace

std::expected<std::optional<FtpReply>, FtpReplyTooLong> FtpReplyReader::next() {
    if (m_tooLong) return std::unexpected(FtpReplyTooLong{});
    std::size_t start = 0;
    while (true) {
        // After a call that found no line end, m_scanned covers the leftover tail, so the search
        // resumes at the new bytes; from the second line on, start is the larger.
        auto end = m_pending.find('\n', std::max(start, m_scanned));
        if (end == std::string::npos) {
            m_pending.erase(0, start);
            m_scanned = m_pending.size();
            // The unfinished line counts towards the cap but is not added to m_replyBytes, which
            // takes it in when its line end arrives; adding it here would count it twice.
            m_tooLong = m_replyBytes + m_pending.size() > kMaxReplyBytes;
            if (m_tooLong) return std::unexpected(FtpReplyTooLong{});
            return std::nullopt;
        }
        m_replyBytes += end + 1 - start;
        if (m_replyBytes > kMaxReplyBytes) {
            m_tooLong = true;
            return std::unexpected(FtpReplyTooLong{});
        }
        bool last =
            takeLine(withoutLineEnd(std::string_view(m_pending).substr(start, end - start)));
        start = end + 1;
        if (last) break;
    }
    // Erased only now because the views passed to takeLine() point into m_pending; bytes of a
    // following reply stay for the next call.
    m_pending.erase(0, start);
    m_scanned = 0;
    FtpReply reply{std::max(m_code, 0), std::exchange(m_text, {})};
    m_code = -1;
    m_replyBytes = 0;
    return reply;
}

bool FtpReplyReader::takeLine(std::string_view line) {
    if (!m_text.empty()) m_text += ' ';
    m_text += line;
    if (m_code < 0) {
        if (!startsWithCode(line)) {
            m_code = 0;
            return true;
        }
        m_code = codeOf(line);
        // "123-" opens a multi-line reply that runs to a line "123 ".
        return !(line.size() > 3 && line[3] == '-');
    }
    return startsWithCode(line) && codeOf(line) == m_code && (line.size() == 3 || line[3] == ' ');
}

}  // namespace ferrybox
