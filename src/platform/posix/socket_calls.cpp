#include "platform/socket_calls.h"

#include <pthread.h>
#include <sys/sendfile.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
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

// sendfile() has no MSG_NOSIGNAL: a peer that has gone would raise SIGPIPE and end the process.
// The signal is held back for this thread during the call, and one that the call raised is taken
// before it is let through again; the call fails with EPIPE all the same.
long SocketCalls::sendFromFile(int socket, int file, std::size_t size) {
    sigset_t brokenPipe;
    sigset_t before;
    sigemptyset(&brokenPipe);
    sigaddset(&brokenPipe, SIGPIPE);
    ::pthread_sigmask(SIG_BLOCK, &brokenPipe, &before);
    long sent = ::sendfile(socket, file, nullptr, size);
    int error = errno;
    // Not only a failed call raises it: one that sent part of the range before the peer went
    // returns that count and leaves the signal pending all the same.
    sigset_t pending;
    sigemptyset(&pending);
    if (!sigismember(&before, SIGPIPE) && ::sigpending(&pending) == 0 &&
        sigismember(&pending, SIGPIPE)) {
        timespec noWait{};
        ::sigtimedwait(&brokenPipe, nullptr, &noWait);
    }
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    errno = error;
    return sent;
}

void SocketCalls::shutdownBoth(int socket) { ::shutdown(socket, SHUT_RDWR); }

void SocketCalls::endSending(int socket) { ::shutdown(socket, SHUT_WR); }

void SocketCalls::close(int socket) { ::close(socket); }

int SocketCalls::lastError() { return errno; }
bool SocketCalls::connectInProgress(int error) { return error == EINPROGRESS; }
bool SocketCalls::wouldBlock(int error) { return error == EAGAIN || error == EWOULDBLOCK; }
bool SocketCalls::interrupted(int error) { return error == EINTR; }
std::string SocketCalls::errorText(int error) { return std::strerror(error); }

}  // namespace ferrybox
