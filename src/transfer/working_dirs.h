#pragma once

#include <filesystem>

namespace ferrybox {

// The four folders in the program folder that the send cycle works in.
struct WorkingDirs {
    std::filesystem::path logs;      // LogsDir: one send log per day
    std::filesystem::path sents;     // SentsDir: archive of delivered files
    std::filesystem::path forEmail;  // ForEmailDir: queue of the e-mail channel
    std::filesystem::path forFtp;    // ForFtpDir: queue of the FTP channel

    friend bool operator==(const WorkingDirs&, const WorkingDirs&) = default;
};

}  // namespace ferrybox
