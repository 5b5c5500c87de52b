#include "platform/write_in_pieces.h"

#include <algorithm>
#include <cerrno>

namespace ferrybox {

bool WriteInPieces::all(int descriptor, std::string_view bytes, WriteCall write) {
    while (!bytes.empty()) {
        // Windows' write takes an unsigned int count, so no piece is over 1 GiB.
        auto piece = static_cast<unsigned int>(std::min<std::size_t>(bytes.size(), 1u << 30));
        std::ptrdiff_t written = write(descriptor, bytes.data(), piece);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace ferrybox
