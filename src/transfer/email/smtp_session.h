#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "transfer/email/smtp_server_address.h"

namespace ferrybox {

class MailMessage;

struct SmtpLogin {
    std::string user;  // never empty
    std::string password;
};

struct SmtpSessionOptions {
    SmtpServerAddress server;
    // Logs in with AUTH LOGIN when the server lists LOGIN; otherwise no AUTH is sent at all.
    std::optional<SmtpLogin> login;
    // STARTTLS before anything else, with the server's certificate checked (chain and name).
    bool requireTls = false;
    // A CA trusted beside the system's roots; empty for the system's roots alone.
    std::filesystem::path extraCaFile;
};

// One SMTP connection on libcurl, opened and closed (QUIT) by each call: EHLO with this host's
// name (HELO when EHLO is refused), STARTTLS and login as the options say. Failures come back
// as one text for the user, carrying the server's reply where there is one; the password never
// appears in it.
class SmtpSession {
public:
    explicit SmtpSession(SmtpSessionOptions options);

    // Connects, greets, switches to TLS and logs in as the options say, then QUIT.
    std::expected<void, std::string> greet();
    // The same, then MAIL FROM / RCPT TO / DATA with the message.
    std::expected<void, std::string> send(MailMessage& message);

private:
    std::expected<void, std::string> run(MailMessage* message);

    SmtpSessionOptions m_options;
};

}  // namespace ferrybox
