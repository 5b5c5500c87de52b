#pragma once

#include <string>

namespace ferrybox {

// A step of an FTP exchange that failed: the connection, the login, a command the server
// refused, a stalled transfer. The message goes into the send log or the test's message box as
// it stands, so it names the step and carries the server's own reply where there is one.
struct FtpFailure {
    std::string message;
    // The server went quiet rather than saying no: it may still be busy with the last step, so
    // the connection is not asked for anything more.
    bool timedOut = false;
};

}  // namespace ferrybox
