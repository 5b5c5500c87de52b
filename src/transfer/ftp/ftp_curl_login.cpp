/*
 * Builds libcurl handles in two separate steps: handleFor() aims a new handle at a server, and
 * apply() puts the login, the transport options and the time limits on it. Both take the scheme as
 * an argument, so the same one has to go to each: a URL naming another scheme than the one apply()
 * allows would be refused by libcurl.
 */
#include "transfer/ftp/ftp_curl_login.h"

#include <curl/curl.h>

#include <algorithm>

#include "transfer/ftp/ftp_address.h"
#include "transfer/ftp/ftp_limits.h"
#include "transfer/ftp/ftp_login.h"

namespace ferrybox {

std::expected<CurlHandle, TransferError> FtpCurlLogin::handleFor(const FtpAddress& address,
                                                                 const std::string& path,
                                                                 const char* scheme) {
    if (address.host.empty())
        return std::unexpected(
            TransferError{TransferError::Kind::Setting, "Не задан адрес FTP-сервера"});
    auto handle = CurlHandle::create();
    if (!handle)
        return std::unexpected(
            TransferError{TransferError::Kind::Library,
                          "Не удалось запустить FTP-клиент: " + handle.error().message});
    // The path is tried only once the server was accepted, and a refusal of either gives the same
    // message, which names the host.
    if (!handle->setServer(scheme, address.host, address.port) ||
        (!path.empty() && !handle->setEncodedPath(path)))
        return std::unexpected(
            TransferError{TransferError::Kind::Setting,
                          "Адрес FTP-сервера '" + address.host + "' задан неверно"});
    return std::move(*handle);
}

void FtpCurlLogin::apply(CurlHandle& curl, const FtpLogin& login, const FtpLimits& limits,
                         const char* scheme) {
    curl.set(CURLOPT_PROTOCOLS_STR, scheme);
    curl.set(CURLOPT_USERNAME, login.user);
    curl.set(CURLOPT_PASSWORD, login.password);
    curl.set(CURLOPT_IPRESOLVE, static_cast<long>(CURL_IPRESOLVE_V4));
    curl.set(CURLOPT_PROXY, "");
    curl.set(CURLOPT_TCP_KEEPALIVE, 0L);
    curl.set(CURLOPT_NOSIGNAL, 1L);
    curl.set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connect.count()));
    curl.set(CURLOPT_SERVER_RESPONSE_TIMEOUT, seconds(limits));
}

long FtpCurlLogin::seconds(const FtpLimits& limits) {
    // Adding 999 before the division rounds up: 1500 ms gives 2 and 60000 ms gives 60. A limit of
    // 0 would still give 0, which max() lifts to 1.
    return std::max<long>(1, static_cast<long>((limits.read.count() + 999) / 1000));
}

}  // namespace ferrybox
