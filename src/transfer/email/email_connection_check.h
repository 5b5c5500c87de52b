#pragma once

#include <expected>

#include "settings/live_settings.h"
#include "settings/password_codec.h"
#include "transfer/email/email_test_outcome.h"
#include "transfer/transfer_error.h"

namespace ferrybox {

// The e-mail tab's check button: with the values the window shows, saved or not,
// checks the export folder, then connects, greets, switches to TLS and logs in exactly as a
// delivery with those settings would, and says QUIT without any mail command. Writes no log and
// changes no file.
class EmailConnectionCheck {
public:
    EmailConnectionCheck(LiveSettings settings, PasswordCodec codec);

    // An error: the stored password is needed and cannot be decoded (shown in the error box).
    std::expected<EmailTestOutcome, TransferError> run() const;

private:
    LiveSettings m_settings;
    PasswordCodec m_codec;
};

}  // namespace ferrybox
