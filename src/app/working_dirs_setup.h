#pragma once

#include <expected>
#include <filesystem>
#include <string>

#include "transfer/working_dirs.h"

namespace ferrybox {

// Logs, Sents, ForEmail and ForFTP directly in the program folder.
WorkingDirs WorkingDirsIn(const std::filesystem::path& programDir);

// Makes each missing folder, one level only, in the order Logs, Sents, ForEmail, ForFTP, and
// stops at the first that can be neither found nor made, with the text shown to the user.
std::expected<void, std::string> CreateWorkingDirs(const WorkingDirs& dirs);

}  // namespace ferrybox
