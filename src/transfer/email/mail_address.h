#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "transfer/transfer_error.h"

namespace ferrybox {

// An address from the e-mail tab as it goes into the message and onto the SMTP envelope.
// The text is taken whole, never split: "a@x, b@y" is one (odd) address that the server judges.
struct MailAddress {
    std::string headerText;  // for the From or To header: as typed, outer blanks trimmed
    std::string envelope;    // for MAIL FROM / RCPT TO, without angle brackets

    // Accepts "addr", "<addr>" and "Name <addr>". Refuses, with a text for the send log, what
    // could add a command or a header: CR, LF, NUL, and angle brackets anywhere else.
    // fieldName names the box in that text ("адрес получателя").
    static std::expected<MailAddress, TransferError> parse(std::string_view text,
                                                           std::string_view fieldName);
};

// A user name or host for the SMTP dialogue: refuses CR, LF and NUL.
bool hasLineBreakOrNul(std::string_view text);

}  // namespace ferrybox
