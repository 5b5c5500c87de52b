#pragma once

#include <string_view>

namespace ferrybox {

// Follows the replies of an FTPS login that libcurl conducts, read the way libcurl reads them,
// so that its caller knows which reply refused the login and which one answers the QUIT libcurl
// sends in place of the refused login (CURLOPT_FTP_ALTERNATIVE_TO_USER).
class FtpLoginDialogue {
public:
    enum class Turn {
        // Nothing the caller acts on.
        None,
        // The server refused the user name or the password; libcurl answers with QUIT.
        Refused,
        // The first line of the server's answer to that QUIT.
        QuitAnswered,
    };

    // One line of the control connection, line end removed.
    Turn note(std::string_view line);

private:
    enum class Phase { BeforeTls, User, Password, Quit, Over };

    Turn noteLoginReply(int code);

    Phase m_phase = Phase::BeforeTls;
};

}  // namespace ferrybox
