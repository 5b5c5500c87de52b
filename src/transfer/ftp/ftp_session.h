#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "transfer/ftp/ftp_conversation.h"
#include "transfer/ftp/ftp_data_socket.h"
#include "transfer/ftp/ftp_limits.h"
#include "transfer/ftp/ftp_reply.h"
#include "transfer/transfer_error.h"

namespace ferrybox {

struct FtpLogin;

// One logged-in FTP control connection. libcurl reaches the server and logs in; every command
// after that is sent here as it stands, so the server sees exactly the dialogue of a delivery.
// The connection closes with the object.
class FtpSession : public FtpConversation {
public:
    // Greeting and login (USER, PASS; libcurl also asks PWD). Passive mode and the time limits
    // hold for the whole session. A refused login is answered with QUIT.
    static std::expected<FtpSession, TransferError> open(const FtpLogin& login,
                                                         const FtpLimits& limits);

    FtpSession(FtpSession&&) noexcept;
    FtpSession& operator=(FtpSession&&) noexcept;
    ~FtpSession() override;

    std::expected<FtpReply, TransferError> ask(std::string_view line) override;
    // STOR of one local file under remoteName, through a data connection of its own (PASV, or
    // PORT on this connection's local address).
    std::expected<void, TransferError> store(const std::filesystem::path& localFile,
                                             std::string_view remoteName,
                                             const BytesSent& progress) override;
    // QUIT, then the connection closes.
    std::expected<void, TransferError> quit() override;
    // Ends a session that failed: QUIT when the control connection still answers, else just
    // closing it.
    void abandon() override;

private:
    struct State;
    FtpSession(std::unique_ptr<State> state, std::string where);

    // The steps below fail as "<line>: <why>"; the public ones put "FTP host:port: " before it.
    std::expected<void, TransferError> sendLine(std::string_view line);
    // One command and its final reply, whatever it says.
    std::expected<FtpReply, TransferError> exchange(std::string_view line);
    // As exchange(); a refusal fails.
    std::expected<FtpReply, TransferError> require(std::string_view line);
    std::expected<void, TransferError> storeFile(const std::filesystem::path& localFile,
                                                 std::string_view remoteName,
                                                 const BytesSent& progress);
    using Deadline = std::chrono::steady_clock::time_point;
    // The next reply, which must be complete by the deadline (the read limit from now when
    // none is given).
    std::expected<FtpReply, TransferError> readReply(std::string_view line);
    std::expected<FtpReply, TransferError> readReply(std::string_view line, Deadline deadline);
    std::expected<FtpDataSocket, TransferError> prepareDataConnection();

    std::unique_ptr<State> m_state;
};

}  // namespace ferrybox
