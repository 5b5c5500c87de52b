#include "platform/socket_calls.h"

#include <algorithm>

#include "platform/windows/wide_text.h"

namespace ferrybox {
namespace {

int nonBlocking(SOCKET socket) {
    if (socket == INVALID_SOCKET) return -1;
    u_long on = 1;
    if (::ioctlsocket(socket, FIONBIO, &on) != 0) {
        ::closesocket(socket);
        return -1;
    }
    return static_cast<int>(socket);
}

}  // namespace

// WSA_FLAG_NO_HANDLE_INHERIT: a job process or the update script keeps no socket open.
int SocketCalls::openNonBlocking() {
    return nonBlocking(::WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0,
                                    WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT));
}

int SocketCalls::acceptNonBlocking(int listener) {
    return nonBlocking(::accept(static_cast<SOCKET>(listener), nullptr, nullptr));
}

// Winsock raises no signal for a gone peer.
long SocketCalls::sendSome(int socket, const char* bytes, std::size_t size) {
    int chunk = static_cast<int>(std::min<std::size_t>(size, 1u << 30));
    return ::send(static_cast<SOCKET>(socket), bytes, chunk, 0);
}

// TransmitFile wants a file handle and overlapped sockets; the caller reads and sends instead.
long SocketCalls::sendFromFile(int, int, std::size_t) {
    ::WSASetLastError(WSAEOPNOTSUPP);
    return -1;
}

void SocketCalls::shutdownBoth(int socket) { ::shutdown(static_cast<SOCKET>(socket), SD_BOTH); }

void SocketCalls::endSending(int socket) { ::shutdown(static_cast<SOCKET>(socket), SD_SEND); }

void SocketCalls::close(int socket) { ::closesocket(static_cast<SOCKET>(socket)); }

int SocketCalls::lastError() { return ::WSAGetLastError(); }
bool SocketCalls::connectInProgress(int error) { return error == WSAEWOULDBLOCK; }
bool SocketCalls::wouldBlock(int error) { return error == WSAEWOULDBLOCK; }
bool SocketCalls::interrupted(int error) { return error == WSAEINTR; }
std::string SocketCalls::errorText(int error) {
    return WideText::errorText(static_cast<DWORD>(error));
}

}  // namespace ferrybox
