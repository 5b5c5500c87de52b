#pragma once

#include <curl/curl.h>

#include <chrono>

namespace ferrybox {

// Waits for one network socket: poll() here, WSAPoll() on Windows.
class SocketWait {
public:
    enum class Event { Readable, Writable };

    // True when the socket became ready (or failed, which the next call on it tells); false when
    // the limit passed first. Signals that interrupt the wait do not shorten it to nothing.
    static bool until(curl_socket_t socket, Event event, std::chrono::milliseconds limit);
};

}  // namespace ferrybox
