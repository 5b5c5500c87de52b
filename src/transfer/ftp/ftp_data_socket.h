#pragma once

#include <chrono>
#include <cstddef>
#include <expected>
#include <functional>
#include <span>
#include <string>

#include "transfer/transfer_error.h"

namespace ferrybox {

// One TCP socket of an FTP data connection (IPv4): connected to the server's passive port, or
// listening for the server in active mode. Closed with the object.
class FtpDataSocket {
public:
    static std::expected<FtpDataSocket, TransferError> connectTo(const std::string& ipv4, int port,
                                                                 std::chrono::milliseconds limit);
    // Listens on a port the system picks, on the given local address.
    static std::expected<FtpDataSocket, TransferError> listenOn(const std::string& ipv4);

    FtpDataSocket(FtpDataSocket&& other) noexcept;
    FtpDataSocket& operator=(FtpDataSocket&& other) noexcept;
    FtpDataSocket(const FtpDataSocket&) = delete;
    FtpDataSocket& operator=(const FtpDataSocket&) = delete;
    ~FtpDataSocket();

    // Of a listening socket: the port the server is to connect to.
    int localPort() const;
    // Of a listening socket: the server's connection, once it arrives.
    std::expected<FtpDataSocket, TransferError> acceptOne(std::chrono::milliseconds limit) const;
    // Fails when the peer has gone or when not one byte could be sent for stallLimit.
    std::expected<void, TransferError> sendAll(std::span<const char> bytes,
                                               std::chrono::milliseconds stallLimit);
    // Sends an open file from its current position to its end without copying the bytes
    // through this process, telling sent each step's count. False when the system cannot do
    // that for this file or stopped doing it: the file's position is where the sending stopped,
    // and the caller goes on with sendAll(), whose read and send also say what went wrong.
    std::expected<bool, TransferError> sendFileToEnd(int file, std::chrono::milliseconds stallLimit,
                                                     const std::function<void(std::size_t)>& sent);
    // Ends the data: for STOR the server takes the end of the connection as the end of the
    // file. The socket stays open until it is dropped, after the server's reply: a server that
    // closes its side at once then finds it open. Closed before, its close could arrive while
    // this side was being torn down, where Linux drops it, and the reply waited 200 ms for the
    // resend. A socket dropped without finish() is reset instead.
    void finish();

private:
    explicit FtpDataSocket(int descriptor) : m_descriptor(descriptor) {}
    int m_descriptor = -1;
    bool m_finished = false;
};

}  // namespace ferrybox
