#include "transfer/ftp/ftp_wait.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>

namespace ferrybox {

bool waitForSocket(int socket, short events, std::chrono::milliseconds limit) {
    pollfd entry{socket, events, 0};
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (true) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        int ready = ::poll(&entry, 1, static_cast<int>(std::max<long long>(0, left.count())));
        if (ready > 0) return true;
        if (ready == 0 || errno != EINTR) return false;
    }
}

void cutConnection(int socket) { ::shutdown(socket, SHUT_RDWR); }

std::string secondsText(std::chrono::milliseconds limit) {
    auto tenths = (limit.count() + 50) / 100;
    auto text = std::to_string(tenths / 10);
    if (tenths % 10 != 0) text += "." + std::to_string(tenths % 10);
    return text + " s";
}

}  // namespace ferrybox
