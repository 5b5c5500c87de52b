#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "transfer/ftp/ftp_limits.h"
#include "transfer/ftp/ftp_reply.h"
#include "transfer/transfer_error.h"

namespace ferrybox {

struct FtpLogin;

// What a delivery and the connection test say over one logged-in FTP control connection, in
// clear text (FtpSession) or in TLS (FtpsSession) alike. The connection closes with the object.
class FtpConversation {
public:
    using BytesSent = std::function<void(std::uint64_t sentSoFar, std::uint64_t total)>;

    // Connects and logs in the way the login asks for: FTPS when login.tls is set, never
    // falling back to clear text.
    static std::expected<std::unique_ptr<FtpConversation>, TransferError> open(
        const FtpLogin& login, const FtpLimits& limits);

    virtual ~FtpConversation() = default;

    // Sends one command line and waits for its reply; a refusal fails as "<line>: <reply>".
    virtual std::expected<FtpReply, TransferError> command(std::string_view line) = 0;
    // STOR of one local file under remoteName in the current remote directory.
    virtual std::expected<void, TransferError> store(const std::filesystem::path& localFile,
                                                     std::string_view remoteName,
                                                     const BytesSent& progress) = 0;
    // RNFR from, then RNTO to; a refusal of either fails with the server's reply.
    std::expected<void, TransferError> rename(std::string_view from, std::string_view to);
    // QUIT, then the connection closes.
    virtual std::expected<void, TransferError> quit() = 0;
    // Ends a conversation that failed, without waiting on a server that stopped answering.
    virtual void abandon() = 0;
};

}  // namespace ferrybox
