#pragma once

#include <chrono>
#include <string>

namespace ferrybox {

// Waits until the socket is ready for the poll events asked for; false when the limit passed
// first. Signals that interrupt the wait do not shorten it to nothing.
bool waitForSocket(int socket, short events, std::chrono::milliseconds limit);

// Ends both directions of a connection at once, so whatever still reads or writes on it fails
// at once instead of waiting; the descriptor stays open for its owner to close.
void cutConnection(int socket);

// A time limit as messages name it: "60 s", "0.5 s".
std::string secondsText(std::chrono::milliseconds limit);

}  // namespace ferrybox
