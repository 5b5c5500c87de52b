#pragma once

#include <string>

namespace ferrybox {

// A fault that ends a send cycle before its end, as opposed to a failed delivery (which is a
// false result): the send log or data.ini cannot be written, an FTP port that is no number, a
// stored password that cannot be decoded. The caller shows the message to the user.
struct TransferError {
    std::string message;
};

}  // namespace ferrybox
