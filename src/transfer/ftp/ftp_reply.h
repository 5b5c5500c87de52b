#pragma once

#include <string>

namespace ferrybox {

// One reply of an FTP server: its three-digit code and its text, the lines of a multi-line reply
// joined by blanks.
struct FtpReply {
    bool isPreliminary() const { return code >= 100 && code < 200; }
    bool isSuccess() const { return code >= 200 && code < 400; }

    int code = 0;
    std::string text;  // as the server sent it, code included: "550 No such file or directory."

    friend bool operator==(const FtpReply&, const FtpReply&) = default;
};

}  // namespace ferrybox
