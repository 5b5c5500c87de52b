#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "transfer/ftp/ftp_features.h"
#include "transfer/ftp/ftp_limits.h"
#include "transfer/ftp/ftp_name_coding.h"
#include "transfer/ftp/ftp_reply.h"
#include "transfer/transfer_error.h"

namespace ferrybox {

struct FtpLogin;

// What a delivery and the connection test say over one logged-in FTP control connection, in
// clear text (FtpSession) or in TLS (FtpsSession) alike. The connection closes with the object.
// Every failure's text starts with "FTP host:port: ", so a head office reading the log knows
// which server said it. Lines and names are given as UTF-8 and go out in coding().
class FtpConversation {
public:
    using BytesSent = std::function<void(std::uint64_t sentSoFar, std::uint64_t total)>;

    // Connects and logs in the way the login asks for: FTPS when login.tls is set, never
    // falling back to clear text. A refused login is answered with QUIT before the connection
    // closes.
    static std::expected<std::unique_ptr<FtpConversation>, TransferError> open(
        const FtpLogin& login, const FtpLimits& limits);

    virtual ~FtpConversation() = default;

    // Sends one command line and waits for its final reply, whatever it says; fails only when
    // the connection does (broken, silent, out of step).
    virtual std::expected<FtpReply, TransferError> ask(std::string_view line) = 0;
    // As ask(); a refusal fails as "FTP host:port: <line>: <reply>".
    std::expected<FtpReply, TransferError> command(std::string_view line);
    // The set-up of every delivery and of the connection test: FEAT, "OPTS UTF8 ON" where the
    // server lists UTF8 (names in UTF-8 from then on, Windows-1251 otherwise), TYPE I, "CWD /"
    // and "CWD <remoteDir>". A remote directory the chosen coding cannot carry fails before
    // its CWD.
    std::expected<FtpFeatures, TransferError> enterUploadDir(std::string_view remoteDir);
    // STOR of one local file under remoteName in the current remote directory.
    virtual std::expected<void, TransferError> store(const std::filesystem::path& localFile,
                                                     std::string_view remoteName,
                                                     const BytesSent& progress) = 0;
    // SIZE of a file just stored; a size other than localSize fails with both sizes named.
    std::expected<void, TransferError> checkStoredSize(std::string_view remoteName,
                                                       std::uint64_t localSize);
    // RNFR from, then RNTO to; a refusal of either fails with the server's reply.
    std::expected<void, TransferError> rename(std::string_view from, std::string_view to);
    // QUIT, then the connection closes.
    virtual std::expected<void, TransferError> quit() = 0;
    // Ends a conversation that failed, without waiting on a server that stopped answering.
    virtual void abandon() = 0;

    const FtpNameCoding& coding() const { return m_coding; }
    // "FTP host:port: <why>"
    TransferError failure(TransferError::Kind kind, std::string_view why) const;
    // A step's own failure, its text led by "FTP host:port: ".
    TransferError failure(const TransferError& step) const;

protected:
    explicit FtpConversation(std::string where) : m_where(std::move(where)) {}

    // Until the server has answered FEAT, lines go out as they are given.
    FtpNameCoding m_coding = FtpNameCoding::utf8();

private:
    std::string m_where;  // "host:port"
};

}  // namespace ferrybox
