#pragma once

#include <string>

namespace ferrybox {

// A failure of the program's own plumbing between the layers: a working folder that cannot be
// made, a send log that cannot be read for its window, a job request that cannot be read, a job
// process that cannot be started or gives no result. The message is shown to the user as it is.
struct AppError {
    std::string message;
};

}  // namespace ferrybox
