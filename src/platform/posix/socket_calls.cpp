#include "platform/socket_calls.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace ferrybox {

int SocketCalls::openNonBlocking() {
    return ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
}

int SocketCalls::acceptNonBlocking(int listener) {
    return ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
}

long SocketCalls::sendSome(int socket, const char* bytes, std::size_t size) {
    return ::send(socket, bytes, size, MSG_NOSIGNAL);
}

void SocketCalls::shutdownBoth(int socket) { ::shutdown(socket, SHUT_RDWR); }

void SocketCalls::finishSending(int socket) {
    ::shutdown(socket, SHUT_WR);
    ::close(socket);
}

void SocketCalls::close(int socket) { ::close(socket); }

int SocketCalls::lastError() { return errno; }
bool SocketCalls::connectInProgress(int error) { return error == EINPROGRESS; }
bool SocketCalls::wouldBlock(int error) { return error == EAGAIN || error == EWOULDBLOCK; }
bool SocketCalls::interrupted(int error) { return error == EINTR; }
std::string SocketCalls::errorText(int error) { return std::strerror(error); }

}  // namespace ferrybox
