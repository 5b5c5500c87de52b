#pragma once

#include <filesystem>

#include "platform/environment.h"

namespace ferrybox {

// The folder that holds data.ini, the logs, the queues and the archive.
class ProgramFolder {
public:
    // The running executable's full path; empty when the system does not tell it.
    static std::filesystem::path executablePath();

    // FERRYBOX_HOME when it is set (an installed copy whose executable lies in a read-only
    // place), else the folder of the executable.
    static std::filesystem::path locate(const std::filesystem::path& executable,
                                        const Environment& environment);
};

}  // namespace ferrybox
