#pragma once

#include <chrono>
#include <string>

namespace ferrybox {

// Waits until the socket is ready for the poll events asked for; false when the limit passed
// first. Signals that interrupt the wait do not shorten it to nothing.
bool waitForSocket(int socket, short events, std::chrono::milliseconds limit);

// A time limit as messages name it: "60 s", "0.5 s".
std::string secondsText(std::chrono::milliseconds limit);

}  // namespace ferrybox
