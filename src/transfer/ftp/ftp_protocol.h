#pragma once

#include <expected>
#include <string_view>

#include "transfer/transfer_error.h"

namespace ferrybox {

struct LiveSettings;

// Which of the FTP channel's three ways to reach the server a settings snapshot asks for: the
// FTP tab's protocol list, kept in data.ini as FTP/Protocol and FTP/TLS.
class FtpProtocol {
public:
    // In the order of the protocol list's items.
    enum class Kind { Ftp = 0, Ftps = 1, Sftp = 2 };

    // FTP/Protocol "sftp" (any case, blanks around it ignored) is SFTP, whatever FTP/TLS says;
    // an empty one leaves the choice to FTP/TLS, as in files from before SFTP. Any other text,
    // written by hand, is an error rather than a guess that might send the password in clear.
    static std::expected<FtpProtocol, TransferError> of(const LiveSettings& settings);
    // The window's choice into the two settings: SFTP writes "sftp" and clears TLS; FTP and
    // FTPS empty FTP/Protocol, so a file that never held SFTP keeps its bytes.
    static void choose(LiveSettings& settings, Kind kind);

    explicit FtpProtocol(Kind kind) : m_kind(kind) {}

    Kind kind() const { return m_kind; }
    // The port a server address without ":port" is reached on: 21, or 22 for SFTP.
    int defaultPort() const;
    // As the log and the connection test name it: "FTP", "FTPS", "SFTP".
    std::string_view name() const;

    friend bool operator==(const FtpProtocol&, const FtpProtocol&) = default;

private:
    Kind m_kind;
};

}  // namespace ferrybox
