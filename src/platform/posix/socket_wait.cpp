/*
 * Waits for one socket event against a fixed deadline, so signals cannot stretch the limit.
 */
#include "platform/socket_wait.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>

namespace ferrybox {

bool SocketWait::until(curl_socket_t socket, Event event, std::chrono::milliseconds limit) {
    pollfd entry{socket, static_cast<short>(event == Event::Readable ? POLLIN : POLLOUT), 0};
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (true) {
        // After an interruption only the rest is waited for: 200 ms into a limit of 500, about 300
        // remain. The clamp to 0 matters because poll() takes a negative timeout as endless.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        int ready = ::poll(&entry, 1, static_cast<int>(std::max<long long>(0, left.count())));
        if (ready > 0) return true;
        if (ready == 0 || errno != EINTR) return false;
    }
}

}  // namespace ferrybox
