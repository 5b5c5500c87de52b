#pragma once

#include <string>

namespace ferrybox {

// What the platform layer reports when the operating system refuses an operation; the message
// names the file and the reason so that it can be shown to the user as it is.
struct PlatformError {
    std::string message;
};

}  // namespace ferrybox
