#pragma once

#include <cstddef>
#include <string_view>

namespace ferrybox {

// The loop behind writing a whole buffer through a descriptor, for the write call of either
// system: a signal or a short write never cuts the bytes in the middle.
class WriteInPieces {
public:
    // The system's write: how many bytes it took, or less than 0 with errno set.
    using WriteCall = std::ptrdiff_t (*)(int descriptor, const char* bytes, unsigned int count);

    // False with errno set when the system refuses; retries what EINTR or a short write left.
    static bool all(int descriptor, std::string_view bytes, WriteCall write);
};

}  // namespace ferrybox
