#pragma once

#include <expected>
#include <string>

#include "platform/curl_handle.h"
#include "transfer/transfer_error.h"

namespace ferrybox {

struct FtpAddress;
struct FtpLimits;
struct FtpLogin;

// The libcurl options every FTP connection starts from, in clear text or TLS alike: the login,
// IPv4 only, no proxy from the environment, no signals, and the time limits.
struct FtpCurlLogin {
    // A libcurl handle aimed at the server of address (and at path on it, when one is given);
    // scheme "ftp" or "sftp".
    static std::expected<CurlHandle, TransferError> handleFor(const FtpAddress& address,
                                                              const std::string& path = {},
                                                              const char* scheme = "ftp");
    // Allows that scheme alone, so no redirect or reconnect can switch to another.
    static void apply(CurlHandle& curl, const FtpLogin& login, const FtpLimits& limits,
                      const char* scheme = "ftp");
    // A reply limit in whole seconds, as libcurl takes it: rounded up, at least one.
    static long seconds(const FtpLimits& limits);
};

}  // namespace ferrybox
