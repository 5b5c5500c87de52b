#include "transfer/ftp/ftp_login_dialogue.h"

#include <algorithm>

namespace ferrybox {
namespace {

// The code of a reply's last line ("230 Login successful."), or 0 for any other line: libcurl
// takes a reply as complete only at three digits and a blank.
int finalCode(std::string_view line) {
    if (line.size() < 4 || line[3] != ' ') return 0;
    if (!std::all_of(line.begin(), line.begin() + 3, [](char c) { return c >= '0' && c <= '9'; }))
        return 0;
    return (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0');
}

}  // namespace

FtpLoginDialogue::Turn FtpLoginDialogue::note(std::string_view line) {
    if (m_phase == Phase::Quit) {
        m_phase = Phase::Over;
        return Turn::QuitAnswered;
    }
    int code = finalCode(line);
    if (code == 0) return Turn::None;
    switch (m_phase) {
        case Phase::BeforeTls:
            // The user name follows the TLS handshake that AUTH TLS (or AUTH SSL) was granted.
            if (code == 234 || code == 334) m_phase = Phase::User;
            return Turn::None;
        case Phase::User:
        case Phase::Password:
            return noteLoginReply(code);
        default:
            return Turn::None;
    }
}

// 331 asks for the password after the user name; 2xx is a login; 332 asks for an account,
// which libcurl refuses to give without a word to the server; 421 ends the connection before
// libcurl looks at the login. Anything else is a refusal libcurl answers with the QUIT.
FtpLoginDialogue::Turn FtpLoginDialogue::noteLoginReply(int code) {
    if (code == 331 && m_phase == Phase::User) {
        m_phase = Phase::Password;
        return Turn::None;
    }
    if (code / 100 == 2 || code == 332 || code == 421) {
        m_phase = Phase::Over;
        return Turn::None;
    }
    m_phase = Phase::Quit;
    return Turn::Refused;
}

}  // namespace ferrybox
