#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/shell_folders.h"

namespace ferrybox {

// What the start-up sequence learns from the system before it decides anything; tests make one
// up instead.
struct StartupEnvironment {
    std::filesystem::path executable;
    std::filesystem::path programDir;
    std::vector<std::string> arguments;  // without the program name
    ShellFolders shellFolders;
    std::filesystem::path instanceLockFile;

    static StartupEnvironment detect(int argc, char** argv);
};

}  // namespace ferrybox
