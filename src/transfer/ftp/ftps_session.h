#pragma once

#include <curl/curl.h>

#include <expected>
#include <memory>
#include <string>
#include <string_view>

#include "transfer/ftp/ftp_conversation.h"

namespace ferrybox {

// One logged-in FTPS control connection (explicit TLS, RFC 4217), carried by libcurl from end to
// end: with PROT P every data connection needs TLS too, resuming the control connection's TLS
// session as servers such as vsftpd demand, and only libcurl can give both. Each step is one
// libcurl transfer on the same handle, which keeps the connection and its current directory:
// a command goes out as a quote command of an empty transfer, a file as an upload.
class FtpsSession : public FtpConversation {
public:
    // AUTH TLS, the certificate check, USER and PASS, then PBSZ 0 and PROT P (libcurl sends
    // those right after the login) and PWD. A server that refuses AUTH TLS, or whose
    // certificate fails the check, gets no user name and no password.
    static std::expected<std::unique_ptr<FtpsSession>, TransferError> open(const FtpLogin& login,
                                                                           const FtpLimits& limits);

    ~FtpsSession() override;

    std::expected<FtpReply, TransferError> ask(std::string_view line) override;
    // PASV, TYPE I and STOR, through a TLS data connection.
    std::expected<void, TransferError> store(const std::filesystem::path& localFile,
                                             std::string_view remoteName,
                                             const BytesSent& progress) override;
    // libcurl says QUIT as it closes the connection; its answer is not waited for long.
    std::expected<void, TransferError> quit() override;
    void abandon() override;

private:
    struct State;
    explicit FtpsSession(std::unique_ptr<State> state);

    // One connection and login; systemRootsToo false trusts the extra CA file alone.
    static std::expected<std::unique_ptr<FtpsSession>, TransferError> connect(
        const FtpLogin& login, const FtpLimits& limits, bool systemRootsToo,
        bool& certificateRejected);

    // One transfer on the logged-in connection; a transfer that had to connect anew (the server
    // dropped the connection in between) is stopped before its command or file goes out, since
    // the fresh login starts in another directory.
    CURLcode perform();
    // "FTP host:port: <step>: <why>", with the server's reply where it gave one.
    TransferError stepFailure(std::string_view step, CURLcode code) const;

    std::unique_ptr<State> m_state;
};

}  // namespace ferrybox
