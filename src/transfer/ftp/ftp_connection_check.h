#pragma once

#include <expected>
#include <string>

#include "settings/live_settings.h"
#include "settings/password_codec.h"
#include "transfer/ftp/ftp_check_outcome.h"
#include "transfer/ftp/ftp_limits.h"
#include "transfer/transfer_error.h"

namespace ferrybox {

// The FTP tab's check button (BitBtn4Click): with the values the window shows, saved or not,
// connects, logs in and goes through a delivery's set-up (FEAT and the name coding, TYPE I,
// "CWD /", "CWD <dir>"), then leaves, so "Все Ок!" means a delivery would get as far. Sends no
// file, writes no log. Over SFTP it checks the server's key against FTP/HostKey before anything
// else, logs in and opens the remote directory.
class FtpConnectionCheck {
public:
    static constexpr char kPassed[] = "Все Ок!";

    FtpConnectionCheck(LiveSettings settings, PasswordCodec codec, FtpLimits limits = {});

    // What the message box shows, and the server key to offer for pinning. An error: a port
    // that is no number, an unknown FTP/Protocol or an undecodable stored password, for the
    // error box.
    std::expected<FtpCheckOutcome, TransferError> check() const;
    // check()'s text alone.
    std::expected<std::string, TransferError> run() const;

private:
    std::expected<FtpCheckOutcome, TransferError> checkFtp() const;
    LiveSettings m_settings;
    PasswordCodec m_codec;
    FtpLimits m_limits;
};

}  // namespace ferrybox
