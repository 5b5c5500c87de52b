#pragma once

// The system's socket headers (BSD sockets here, Winsock on Windows) and the calls of a plain
// IPv4 TCP socket that differ between them. Sockets are held as int: Winsock's handles are small
// numbers too.
#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#endif

#include <cstddef>
#include <string>

namespace ferrybox {

class SocketCalls {
public:
    // A non-blocking stream socket that no child process inherits; -1 on failure.
    static int openNonBlocking();
    // The next connection of a listening socket, non-blocking; -1 on failure.
    static int acceptNonBlocking(int listener);
    // Sends without a SIGPIPE for a gone peer; -1 on failure, as send() does.
    static long sendSome(int socket, const char* bytes, std::size_t size);
    // Sends up to size bytes of an open file from its current position, which moves on, without
    // copying them through this process; 0 at the file's end, -1 on failure (also where the
    // system cannot do that for this file: the caller then reads and sends).
    static long sendFromFile(int socket, int file, std::size_t size);
    // Ends both directions without closing: whatever still reads or writes on it fails at once.
    static void shutdownBoth(int socket);
    // Ends the sending side: the peer reads the end of the data; the socket stays open.
    static void endSending(int socket);
    static void close(int socket);

    // The error of the last failed call, and what it means.
    static int lastError();
    static bool connectInProgress(int error);
    static bool wouldBlock(int error);
    static bool interrupted(int error);
    static std::string errorText(int error);
};

}  // namespace ferrybox
