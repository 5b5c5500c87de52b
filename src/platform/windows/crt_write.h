#pragma once

#include <io.h>

#include <string_view>

#include "platform/write_in_pieces.h"

namespace ferrybox {

// Writes through a C runtime descriptor that a signal or a short write cannot cut in the middle.
class CrtWrite {
public:
    // False with errno set when the system refuses.
    static bool all(int descriptor, std::string_view bytes) {
        return WriteInPieces::all(descriptor, bytes,
                                  [](int to, const char* data, unsigned int count) {
                                      return static_cast<std::ptrdiff_t>(::_write(to, data, count));
                                  });
    }
};

}  // namespace ferrybox
