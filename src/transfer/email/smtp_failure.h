#pragma once

#include <cstdint>

#include "transfer/transfer_error.h"

namespace ferrybox {

// Why an SMTP session ended without the server taking the message, as a text for the send log
// or the error box. Kind::TooLarge: the message is larger than the server's SIZE limit allows;
// the session ended after the greeting and the login, before any mail command, so nothing of it
// was sent.
struct SmtpFailure : TransferError {
    // TooLarge: the limit the server named and the size of the message that exceeds it.
    std::uint64_t sizeLimit = 0;
    std::uint64_t messageSize = 0;
};

}  // namespace ferrybox
