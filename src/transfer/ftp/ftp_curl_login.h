#pragma once

namespace ferrybox {

class CurlHandle;
struct FtpLimits;
struct FtpLogin;

// The libcurl options every FTP connection starts from, in clear text or TLS alike: the login,
// IPv4 only, no proxy from the environment, no signals, and the time limits.
struct FtpCurlLogin {
    static void apply(CurlHandle& curl, const FtpLogin& login, const FtpLimits& limits);
    // A reply limit in whole seconds, as libcurl takes it: rounded up, at least one.
    static long seconds(const FtpLimits& limits);
};

}  // namespace ferrybox
