#pragma once

#include <unistd.h>

#include <string_view>

#include "platform/write_in_pieces.h"

namespace ferrybox {

// Writes that a signal or a short write cannot cut in the middle.
class PosixWrite {
public:
    // False with errno set when the system refuses; retries what EINTR or a short write left.
    static bool all(int descriptor, std::string_view bytes) {
        return WriteInPieces::all(descriptor, bytes,
                                  [](int to, const char* data, unsigned int count) {
                                      return static_cast<std::ptrdiff_t>(::write(to, data, count));
                                  });
    }
};

}  // namespace ferrybox
