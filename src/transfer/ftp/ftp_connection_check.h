#pragma once

#include <expected>
#include <string>

#include "settings/live_settings.h"
#include "settings/password_codec.h"
#include "transfer/ftp/ftp_limits.h"
#include "transfer/transfer_error.h"

namespace ferrybox {

// The FTP tab's check button: with the values the window shows, saved or not,
// connects, logs in and goes through a delivery's set-up (FEAT and the name coding, TYPE I,
// "CWD /", "CWD <dir>"), then leaves, so "Все Ок!" means a delivery would get as far. Sends no
// file, writes no log.
class FtpConnectionCheck {
public:
    static constexpr char kPassed[] = "Все Ок!";

    FtpConnectionCheck(LiveSettings settings, PasswordCodec codec, FtpLimits limits = {});

    // The message box text: kPassed, or what failed. An error: a port that is no number or an
    // undecodable stored password, for the error box.
    std::expected<std::string, TransferError> run() const;

private:
    LiveSettings m_settings;
    PasswordCodec m_codec;
    FtpLimits m_limits;
};

}  // namespace ferrybox
