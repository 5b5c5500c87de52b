#pragma once

#include <expected>
#include <filesystem>
#include <string>

#include "app/app_error.h"
#include "transfer/working_dirs.h"

namespace ferrybox {

// Logs, Sents, ForEmail and ForFTP directly in the program folder.
WorkingDirs WorkingDirsIn(const std::filesystem::path& programDir);

// Makes each missing folder owner-only (0700), one level only, in the order Logs, Sents,
// ForEmail, ForFTP (then Temp, whose failure counts for nothing), and
// stops at the first that can be neither found nor made, with the text shown to the user.
std::expected<void, AppError> CreateWorkingDirs(const WorkingDirs& dirs);

}  // namespace ferrybox
