/*
 * Hands socket waits and shutdowns to the platform layer and words time limits in seconds.
 */
#include "transfer/ftp/ftp_wait.h"

#include "platform/socket_calls.h"

namespace ferrybox {

bool waitForSocket(curl_socket_t socket, SocketWait::Event event, std::chrono::milliseconds limit) {
    return SocketWait::until(socket, event, limit);
}

void cutConnection(curl_socket_t socket) { SocketCalls::shutdownBoth(static_cast<int>(socket)); }

std::string secondsText(std::chrono::milliseconds limit) {
    // Rounds to the nearest tenth: 1250 ms gives 13, shown as "1,3"; 2000 ms gives 20, shown as
    // "2".
    auto tenths = (limit.count() + 50) / 100;
    auto text = std::to_string(tenths / 10);
    if (tenths % 10 != 0) text += "," + std::to_string(tenths % 10);
    return text + " с";
}

}  // namespace ferrybox
