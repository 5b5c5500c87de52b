#pragma once

#include "transfer/ftp/ftp_reply.h"

namespace ferrybox {

// What a server lists in its answer to FEAT, as far as a delivery cares.
struct FtpFeatures {
    // A refused FEAT (a server older than the command) lists nothing.
    static FtpFeatures fromReply(const FtpReply& reply);

    // Names travel in UTF-8; without it, in Windows-1251.
    bool utf8 = false;
    // SIZE of a stored file, to check an upload after the server's 226.
    bool size = false;
};

}  // namespace ferrybox
