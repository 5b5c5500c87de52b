#pragma once

#include <chrono>
#include <string>

#include "platform/socket_wait.h"

namespace ferrybox {

// Waits until the socket is ready for the event asked for; false when the limit passed
// first. Signals that interrupt the wait do not shorten it to nothing.
bool waitForSocket(curl_socket_t socket, SocketWait::Event event, std::chrono::milliseconds limit);

// Ends both directions of a connection at once, so whatever still reads or writes on it fails
// at once instead of waiting; the descriptor stays open for its owner to close.
void cutConnection(curl_socket_t socket);

// A time limit as messages name it: "60 s", "0.5 s".
std::string secondsText(std::chrono::milliseconds limit);

}  // namespace ferrybox
