#pragma once

#include <string>

namespace ferrybox {

// A failure of the program's own plumbing between the layers: a working folder that cannot be
// made, a send log that cannot be read for its window, a job request that cannot be read, a job
// process that cannot be started or gives no result. The message is shown to the user as it is.
struct AppError {
    enum class Kind {
        // A working folder, a log or another file of the program.
        File,
        // The desktop module cannot be loaded or is of another version.
        DesktopModule,
        // A job request that cannot be read.
        JobRequest,
        // The job process did not start, or ended without an answer that can be read.
        JobProcess,
        // The job process ran and reports that its job ended in a fault; the message is the
        // job's own (the job protocol carries no kind).
        JobFailed,
    };

    Kind kind;
    std::string message;
};

}  // namespace ferrybox
