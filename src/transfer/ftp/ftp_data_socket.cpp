/*
 * Opens, feeds and closes one IPv4 data connection on a non-blocking socket, with waitForSocket()
 * putting a limit on each wait. connectTo() yields a connected socket directly; listenOn() yields
 * a listening one, whose localPort() the server needs before acceptOne() can take its connection.
 * When sendFileToEnd() stops with false, sendAll() carries on from the same file position.
 * finish() belongs after the last byte: it sets the flag the destructor reads to choose between an
 * ordinary close and a reset.
 */
#include "transfer/ftp/ftp_data_socket.h"

#include <utility>

#include "platform/socket_calls.h"
#include "transfer/ftp/ftp_wait.h"

namespace ferrybox {
namespace {

// The system's own words, in brackets after the Russian sentence: they tell a refused
// connection from a blocked one.
std::string systemReason(int error) { return " (" + SocketCalls::errorText(error) + ")"; }

// inet_pton() takes a numeric address only, so a host name is refused here rather than looked up.
// Port 0 is what listenOn() passes to let the system pick one.
std::expected<sockaddr_in, TransferError> ipv4Address(const std::string& ipv4, int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    if (::inet_pton(AF_INET, ipv4.c_str(), &address.sin_addr) != 1)
        return std::unexpected(TransferError{TransferError::Kind::Connection,
                                             "'" + ipv4 + "' не является адресом IPv4"});
    return address;
}

// The time limits depend on this mode: connect, accept and send must return at once so that the
// waiting happens in waitForSocket().
int nonBlockingSocket() { return SocketCalls::openNonBlocking(); }

// Steps small enough for the progress bar to move on a slow line.
constexpr std::size_t kFileStep = 256 * 1024;

TransferError stalled(std::chrono::milliseconds stallLimit) {
    return TransferError{
        TransferError::Kind::TimedOut,
        "Передача остановилась: сервер ничего не принял за " + secondsText(stallLimit)};
}

}  // namespace

std::expected<FtpDataSocket, TransferError> FtpDataSocket::connectTo(
    const std::string& ipv4, int port, std::chrono::milliseconds limit) {
    auto address = ipv4Address(ipv4, port);
    if (!address) return std::unexpected(address.error());
    // The descriptor gets its owner before anything is checked, so each early return below closes
    // it; the destructor ignores a negative one.
    FtpDataSocket socket(nonBlockingSocket());
    auto where = ipv4 + ":" + std::to_string(port);
    if (socket.m_descriptor < 0)
        return std::unexpected(TransferError{
            TransferError::Kind::Connection,
            "Не удалось открыть канал данных" + systemReason(SocketCalls::lastError())});
    // A non-blocking connect usually reports that it is still in progress, which is no failure. An
    // immediate success takes the same way through the wait and the check below.
    if (::connect(socket.m_descriptor, reinterpret_cast<const sockaddr*>(&*address),
                  sizeof *address) != 0 &&
        !SocketCalls::connectInProgress(SocketCalls::lastError())) {
        return std::unexpected(TransferError{
            TransferError::Kind::Connection,
            "Не удалось открыть канал данных к " + where + systemReason(SocketCalls::lastError())});
    }
    // Writable means that the attempt has ended, not that it succeeded; the outcome is read from
    // SO_ERROR next.
    if (!waitForSocket(socket.m_descriptor, SocketWait::Event::Writable, limit)) {
        return std::unexpected(TransferError{TransferError::Kind::TimedOut,
                                             "Не удалось открыть канал данных к " + where +
                                                 ": нет ответа за " + secondsText(limit)});
    }
    int error = 0;
    socklen_t size = sizeof error;
    ::getsockopt(socket.m_descriptor, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &size);
    if (error != 0) {
        return std::unexpected(
            TransferError{TransferError::Kind::Connection,
                          "Не удалось открыть канал данных к " + where + systemReason(error)});
    }
    return socket;
}

std::expected<FtpDataSocket, TransferError> FtpDataSocket::listenOn(const std::string& ipv4) {
    auto address = ipv4Address(ipv4, 0);
    if (!address) return std::unexpected(address.error());
    FtpDataSocket socket(nonBlockingSocket());
    // The chain stops at the first call that fails, so lastError() still belongs to that call. A
    // backlog of 1 is enough for the single connection acceptOne() takes.
    if (socket.m_descriptor < 0 ||
        ::bind(socket.m_descriptor, reinterpret_cast<const sockaddr*>(&*address),
               sizeof *address) != 0 ||
        ::listen(socket.m_descriptor, 1) != 0) {
        return std::unexpected(TransferError{TransferError::Kind::Connection,
                                             "Не удалось открыть порт для канала данных на " +
                                                 ipv4 + systemReason(SocketCalls::lastError())});
    }
    return socket;
}

// The source is left with -1, so its destructor does nothing and the descriptor keeps one owner.
// The finished flag travels along, since it decides how the descriptor will be closed.
FtpDataSocket::FtpDataSocket(FtpDataSocket&& other) noexcept
    : m_descriptor(std::exchange(other.m_descriptor, -1)),
      m_finished(std::exchange(other.m_finished, false)) {}

FtpDataSocket& FtpDataSocket::operator=(FtpDataSocket&& other) noexcept {
    if (this != &other) {
        // The old descriptor moves into a temporary, whose destructor closes or resets it by the
        // usual rule at the end of this block.
        FtpDataSocket discarded(std::move(*this));
        m_descriptor = std::exchange(other.m_descriptor, -1);
        m_finished = std::exchange(other.m_finished, false);
    }
    return *this;
}

FtpDataSocket::~FtpDataSocket() {
    if (m_descriptor < 0) return;
    if (m_finished) {
        SocketCalls::close(m_descriptor);
        return;
    }
    // Not finished means the transfer failed: reset the connection so that the server cannot
    // take a partial file for a whole one, and nothing lingers to flush a stalled buffer.
    linger abortive{1, 0};
    ::setsockopt(m_descriptor, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&abortive),
                 sizeof abortive);
    SocketCalls::close(m_descriptor);
}

int FtpDataSocket::localPort() const {
    sockaddr_in address{};
    socklen_t size = sizeof address;
    // 0 stands for failure here: a bound socket has a non-zero port, because bind() replaces the 0
    // that listenOn() asked for.
    if (::getsockname(m_descriptor, reinterpret_cast<sockaddr*>(&address), &size) != 0) return 0;
    return ntohs(address.sin_port);
}

std::expected<FtpDataSocket, TransferError> FtpDataSocket::acceptOne(
    std::chrono::milliseconds limit) const {
    if (!waitForSocket(m_descriptor, SocketWait::Event::Readable, limit)) {
        return std::unexpected(
            TransferError{TransferError::Kind::TimedOut,
                          "Сервер не открыл канал данных за " + secondsText(limit)});
    }
    // The accepted connection is an object of its own with its own finished flag. The listening
    // socket stays open until its owner drops it.
    FtpDataSocket accepted(SocketCalls::acceptNonBlocking(m_descriptor));
    if (accepted.m_descriptor < 0) {
        return std::unexpected(TransferError{
            TransferError::Kind::Connection,
            "Не удалось принять канал данных" + systemReason(SocketCalls::lastError())});
    }
    return accepted;
}

// The stall limit starts anew with each wait, so it bounds a pause and not the whole transfer: at
// 60 s, a server that takes a little every 50 s is never cut off.
std::expected<void, TransferError> FtpDataSocket::sendAll(std::span<const char> bytes,
                                                          std::chrono::milliseconds stallLimit) {
    while (!bytes.empty()) {
        auto sent = SocketCalls::sendSome(m_descriptor, bytes.data(), bytes.size());
        if (sent > 0) {
            bytes = bytes.subspan(static_cast<std::size_t>(sent));
            continue;
        }
        // The error is read before another system call can overwrite it. A send that took 0 bytes
        // has no error to read and is handled like a full buffer, by waiting.
        int error = sent < 0 ? SocketCalls::lastError() : 0;
        if (sent < 0 && SocketCalls::interrupted(error)) continue;
        if (sent < 0 && !SocketCalls::wouldBlock(error)) {
            return std::unexpected(TransferError{TransferError::Kind::Connection,
                                                 "Канал данных оборвался" + systemReason(error)});
        }
        if (!waitForSocket(m_descriptor, SocketWait::Event::Writable, stallLimit)) {
            return std::unexpected(stalled(stallLimit));
        }
    }
    return {};
}

std::expected<bool, TransferError> FtpDataSocket::sendFileToEnd(
    int file, std::chrono::milliseconds stallLimit, const std::function<void(std::size_t)>& sent) {
    while (true) {
        // Each step continues where the file's position stands. A 600 KiB file could go as 256,
        // 256 and 88 KiB, after which a count of 0 marks the end; a step may also send less.
        auto count = SocketCalls::sendFromFile(m_descriptor, file, kFileStep);
        if (count == 0) return true;
        if (count > 0) {
            // The callback gets this step's bytes alone, so a running total is up to the caller.
            if (sent) sent(static_cast<std::size_t>(count));
            continue;
        }
        int error = SocketCalls::lastError();
        if (SocketCalls::interrupted(error)) continue;
        // Only an interruption and a full buffer are retried here. Other errors give false without
        // a reason, while a stall is a real failure, because going on with sendAll() would only
        // wait for the same server again.
        if (!SocketCalls::wouldBlock(error)) return false;
        if (!waitForSocket(m_descriptor, SocketWait::Event::Writable, stallLimit)) {
            return std::unexpected(stalled(stallLimit));
        }
    }
}

// Call this only once all the data was sent: after it the destructor closes normally, and a server
// would take a partial file for a whole one. On a moved-from object it does nothing.
void FtpDataSocket::finish() {
    if (m_descriptor < 0) return;
    SocketCalls::endSending(m_descriptor);
    m_finished = true;
}

}  // namespace ferrybox
