#pragma once

#include <string>

namespace ferrybox {

// What a connection test tells the user: the text in a plain box, or in the error box.
struct ConnectionTestReport {
    std::string text;
    bool inErrorBox = false;
    // The FTP test over SFTP: the fingerprint of a server key that FTP/HostKey does not pin
    // ("SHA256:<base64>"), for the question whether to trust the server. Empty otherwise.
    std::string offeredHostKey{};
};

}  // namespace ferrybox
