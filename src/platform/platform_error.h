#pragma once

#include <string>

namespace ferrybox {

// What the platform layer reports when the operating system refuses an operation; the message
// names the file and the reason so that it can be shown to the user as it is.
struct PlatformError {
    // What a caller may treat apart from other refusals.
    enum class Kind {
        Other,
        // The name is a symbolic link (or, on Windows, another reparse point).
        SymbolicLink,
        // The name is a pipe, a device, a socket or a folder rather than a file.
        NotRegularFile,
        // A lock that another holder has, asked for without waiting.
        HeldByAnother,
    };

    std::string message;
    Kind kind = Kind::Other;
};

}  // namespace ferrybox
