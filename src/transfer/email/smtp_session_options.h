#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "settings/live_settings.h"
#include "transfer/email/smtp_server_address.h"
#include "transfer/transfer_error.h"

namespace ferrybox {

struct SmtpLogin {
    std::string user;  // never empty
    std::string password;
};

// How one SMTP session connects and logs in. Delivery and the connection test take it from the
// e-mail tab by the same function, so that the test gets in exactly where a delivery would.
struct SmtpSessionOptions {
    SmtpServerAddress server;
    // Logs in with AUTH LOGIN where the server lists LOGIN, else with AUTH PLAIN where it lists
    // PLAIN; credentials never go by a mechanism the server did not list.
    std::optional<SmtpLogin> login;
    // The authentication box: a server that lists neither LOGIN nor PLAIN ends the session
    // before any mail command. Without it such a server gets no AUTH and the session goes on.
    bool loginRequired = false;
    // STARTTLS before anything else, with the server's certificate checked (chain and name).
    bool requireTls = false;
    // A CA trusted beside the system's roots; empty for the system's roots alone.
    std::filesystem::path extraCaFile;

    // From the e-mail tab's server, user name, boxes and CA file, with this password. A server
    // text or user name that could change the session's commands is refused with a text for
    // the user.
    static std::expected<SmtpSessionOptions, TransferError> fromSettings(
        const LiveSettings& settings, std::string password);
};

}  // namespace ferrybox
