#pragma once

#include <expected>

#include "transfer/email/smtp_failure.h"
#include "transfer/email/smtp_session_options.h"

namespace ferrybox {

class MailMessage;

// One SMTP connection on libcurl, opened and closed (QUIT) by each call: EHLO with this host's
// name (HELO when EHLO is refused), STARTTLS and login as the options say. Failures come back
// as one text for the user, carrying the server's reply where there is one; the password never
// appears in it.
class SmtpSession {
public:
    explicit SmtpSession(SmtpSessionOptions options);

    // Connects, greets, switches to TLS and logs in as the options say, then QUIT.
    std::expected<void, SmtpFailure> greet();
    // The same, then MAIL FROM / RCPT TO / DATA with the message. A message larger than the
    // server's SIZE limit allows is not begun: TooLarge, with the limit.
    std::expected<void, SmtpFailure> send(MailMessage& message);

private:
    std::expected<void, SmtpFailure> run(MailMessage* message);

    SmtpSessionOptions m_options;
};

}  // namespace ferrybox
