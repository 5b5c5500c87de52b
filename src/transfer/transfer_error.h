#pragma once

#include <string>

namespace ferrybox {

// What went wrong in the transfer layer, as text the user reads: a fault that ends a send cycle
// before its end (the send log or data.ini cannot be written, an FTP port that is no number, a
// stored password that cannot be decoded), or a step of a delivery that failed (the connection,
// the login, a command the server refused, a stalled transfer), which the channel writes into
// the send log and turns into a false result. A step's message names the step and carries the
// server's own reply where there is one.
struct TransferError {
    std::string message;
    // The server went quiet rather than saying no: it may still be busy with the last step, so
    // the connection is not asked for anything more.
    bool timedOut = false;
};

}  // namespace ferrybox
