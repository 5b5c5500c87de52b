/*
 * Cuts one complete reply off the front of a receive buffer. Lines are gathered in locals and the
 * buffer is shortened only once the last line is found, so a call that returns nothing leaves it
 * whole and the next one parses from its start again.
 */
#include "transfer/ftp/ftp_reply.h"

#include <cctype>
#include <string_view>

namespace ferrybox {
namespace {

bool startsWithCode(std::string_view line) {
    return line.size() >= 3 && std::isdigit(static_cast<unsigned char>(line[0])) &&
           std::isdigit(static_cast<unsigned char>(line[1])) &&
           std::isdigit(static_cast<unsigned char>(line[2]));
}

// Reads three characters unchecked, so startsWithCode() must have accepted the line first; "227"
// gives 2 * 100 + 2 * 10 + 7.
int codeOf(std::string_view line) {
    return (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0');
}

std::string_view withoutLineEnd(std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    return line;
}

}  // namespace

std::optional<FtpReply> FtpReply::takeFrom(std::string& received) {
    std::string_view rest = received;
    std::string text;
    int firstCode = -1;
    std::size_t consumed = 0;
    while (true) {
        auto end = rest.find('\n', consumed);
        if (end == std::string_view::npos) return std::nullopt;
        auto line = withoutLineEnd(rest.substr(consumed, end - consumed));
        consumed = end + 1;
        if (!text.empty()) text += ' ';
        text += line;

        if (firstCode < 0) {
            if (!startsWithCode(line)) {
                firstCode = 0;
                break;
            }
            firstCode = codeOf(line);
            // "123-" opens a multi-line reply that runs to a line "123 ".
            if (line.size() > 3 && line[3] == '-') continue;
            break;
        }
        // Text inside a multi-line reply may itself begin with digits: after "211-", neither "200
        // x" nor "211-x" ends it, while "211 End" or a bare "211" does.
        if (startsWithCode(line) && codeOf(line) == firstCode && (line.size() == 3 || line[3] == ' '))
            break;
    }
    received.erase(0, consumed);
    return FtpReply{firstCode, std::move(text)};
}

}  // namespace ferrybox
