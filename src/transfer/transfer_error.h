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
    enum class Kind {
        // The server could not be reached or not trusted (name, connection, TLS, host key), or
        // the connection broke.
        Connection,
        // The server refused the login: user name, password or key.
        LoginRefused,
        // The server refused a command, answered out of protocol or kept less than was sent.
        CommandRefused,
        // The server went quiet rather than saying no: it may still be busy with the last step,
        // so the connection is not asked for anything more.
        TimedOut,
        // The message is larger than the server takes; nothing of it was sent.
        TooLarge,
        // A local file or folder: a queued file that cannot be read, the send log, data.ini, the
        // cycle's lock file, a working folder.
        LocalFile,
        // A setting's value that cannot be used as it is: an address, a port, a stored password,
        // a mode the protocol does not work in.
        Setting,
        // The network library is missing or lacks what the protocol needs.
        Library,
    };

    Kind kind;
    std::string message;
};

}  // namespace ferrybox
