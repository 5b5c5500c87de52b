#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "transfer/transfer_error.h"

namespace ferrybox {

// The FTP server as the user types it: a host name or IPv4 address, optionally ":" and a port.
struct FtpAddress {
    static constexpr int kDefaultPort = 21;

    // Control characters and blanks around the text are dropped; the host is everything before
    // the first colon, kept as it stands. A port that is no decimal number, or lies outside
    // 1..65535, is an error naming the text. Without a port, the protocol's own is taken.
    static std::expected<FtpAddress, TransferError> parse(std::string_view text,
                                                          int defaultPort = kDefaultPort);

    std::string host;
    int port = kDefaultPort;

    friend bool operator==(const FtpAddress&, const FtpAddress&) = default;
};

}  // namespace ferrybox
