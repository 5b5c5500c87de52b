#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "transfer/transfer_error.h"

namespace ferrybox {

// Where the SMTP server is: the host of the e-mail tab's server box and its port, 25 unless
// the box names another one after a colon (submission servers listen on 587).
struct SmtpServerAddress {
    std::string host;  // an IPv6 address without its brackets
    int port = 25;

    // "host", "host:port", "[v6]" or "[v6]:port". Refuses anything that could change what the
    // URL given to libcurl means (user info, a path, control characters) with a text for the
    // send log. An empty text gives an empty host; connecting reports that.
    static std::expected<SmtpServerAddress, TransferError> parse(std::string_view text);

    // The host as a URL authority wants it: IPv6 addresses in brackets.
    std::string urlHost() const;
    // "host:port" for the messages that name the server.
    std::string shown() const;
    // Port 465 speaks SMTP inside TLS from the first byte (submissions); every other port
    // starts in clear text and may switch with STARTTLS.
    bool implicitTls() const { return port == kImplicitTlsPort; }

    static constexpr int kImplicitTlsPort = 465;
};

}  // namespace ferrybox
