#pragma once

#include <string>

namespace ferrybox {

// What the FTP connection test found, for its message box.
struct FtpCheckOutcome {
    // FtpConnectionCheck::kPassed, or what failed.
    std::string text;
    bool passed = false;
    // SFTP only: the fingerprint ("SHA256:<base64>", as ssh-keygen -lf prints it) of the key
    // the server showed where FTP/HostKey is empty or names another key; the test then fails
    // before the login, and the window may offer to pin this key. Empty otherwise.
    std::string offeredHostKey;

    friend bool operator==(const FtpCheckOutcome&, const FtpCheckOutcome&) = default;
};

}  // namespace ferrybox
