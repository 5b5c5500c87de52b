#pragma once

#include <unistd.h>

#include <cerrno>
#include <string_view>

namespace ferrybox {

// Writes that a signal or a short write cannot cut in the middle.
class PosixWrite {
public:
    // False with errno set when the system refuses; retries what EINTR or a short write left.
    static bool all(int descriptor, std::string_view bytes) {
        while (!bytes.empty()) {
            ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
            if (written < 0) {
                if (errno == EINTR) continue;
                return false;
            }
            bytes.remove_prefix(static_cast<std::size_t>(written));
        }
        return true;
    }
};

}  // namespace ferrybox
