#pragma once

#include <optional>
#include <string>

namespace ferrybox {

// One reply of an FTP server: its three-digit code and its text, the lines of a multi-line reply
// joined by blanks.
struct FtpReply {
    // Takes the first complete reply off the front of what arrived on the control connection;
    // nothing while its last line is still missing. A line that does not start with three
    // digits ends the reply with code 0, which no caller takes as success.
    static std::optional<FtpReply> takeFrom(std::string& received);

    bool isPreliminary() const { return code >= 100 && code < 200; }
    bool isSuccess() const { return code >= 200 && code < 400; }

    int code = 0;
    std::string text;  // as the server sent it, code included: "550 No such file or directory."

    friend bool operator==(const FtpReply&, const FtpReply&) = default;
};

}  // namespace ferrybox
