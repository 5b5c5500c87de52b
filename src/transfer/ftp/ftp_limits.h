#pragma once

#include <chrono>

namespace ferrybox {

// How long an FTP exchange may wait before it gives up.
struct FtpLimits {
    // Reaching the server, greeting and login; a dead address must not hold a send cycle for
    // minutes, while a live server answers in well under a second.
    std::chrono::milliseconds connect{15000};
    // Any one reply on the control connection, and any pause of the data connection.
    std::chrono::milliseconds read{60000};
};

}  // namespace ferrybox
