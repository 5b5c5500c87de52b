#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "transfer/ftp/ftp_address.h"
#include "transfer/ftp/ftp_protocol.h"
#include "transfer/transfer_error.h"

namespace ferrybox {

class PasswordCodec;
struct LiveSettings;

// What both the FTP delivery and the FTP test take from the settings before they connect.
struct FtpLogin {
    // A port that is no number, an unknown FTP/Protocol, or a stored password that cannot be
    // decoded, is a set-up fault.
    static std::expected<FtpLogin, TransferError> fromSettings(const LiveSettings& settings,
                                                               const PasswordCodec& codec);

    // Which text, if any, holds CR, LF or NUL, named as the FTP tab labels it: sent on the
    // control connection it would end the command early and let the rest run as a command of
    // its own.
    std::optional<std::string> unsafeField() const;
    // "host:port" as failure texts start, a line break of the host shown as "?".
    std::string where() const;

    FtpAddress address;
    std::string user;
    std::string password;
    bool passive = true;
    std::string remoteDir;
    // AUTH TLS before the login, and every data connection in TLS; the server's certificate is
    // checked against the system's roots and caFile.
    bool tls = false;
    std::filesystem::path caFile;
    FtpProtocol protocol{FtpProtocol::Kind::Ftp};
    // SFTP: the pinned server key ("SHA256:<base64>") and the private key to log in with.
    std::string hostKey;
    std::filesystem::path keyFile;
};

// CR, LF and NUL end an FTP command line wherever they stand.
bool breaksFtpCommand(std::string_view text);

}  // namespace ferrybox
