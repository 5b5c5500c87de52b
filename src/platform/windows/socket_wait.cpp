/*
 * Blocks on one socket until it is ready or time runs out.
 */
#include "platform/socket_wait.h"

#include <winsock2.h>

#include <algorithm>

namespace ferrybox {

bool SocketWait::until(curl_socket_t socket, Event event, std::chrono::milliseconds limit) {
    WSAPOLLFD entry{socket, static_cast<SHORT>(event == Event::Readable ? POLLRDNORM : POLLWRNORM),
                    0};
    // WSAPoll takes a negative timeout as endless, so an overdue limit becomes 0.
    auto left = std::max<long long>(0, limit.count());
    return ::WSAPoll(&entry, 1, static_cast<INT>(left)) > 0;
}

}  // namespace ferrybox
