#pragma once

#include <io.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

namespace ferrybox {

// Writes through a C runtime descriptor that a signal or a short write cannot cut in the middle.
class CrtWrite {
public:
    // False with errno set when the system refuses.
    static bool all(int descriptor, std::string_view bytes) {
        while (!bytes.empty()) {
            // The runtime's write takes an unsigned int count, so no piece is over 1 GiB.
            auto piece = static_cast<unsigned int>(std::min<std::size_t>(bytes.size(), 1u << 30));
            int written = ::_write(descriptor, bytes.data(), piece);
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
