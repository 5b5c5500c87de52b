#include "app/working_dirs_setup.h"

namespace ferrybox {

WorkingDirs WorkingDirsIn(const std::filesystem::path& programDir) {
    return WorkingDirs{programDir / "Logs", programDir / "Sents", programDir / "ForEmail",
                       programDir / "ForFTP"};
}

std::expected<void, std::string> CreateWorkingDirs(const WorkingDirs& dirs) {
    for (const auto* folder : {&dirs.logs, &dirs.sents, &dirs.forEmail, &dirs.forFtp}) {
        std::error_code error;
        if (std::filesystem::is_directory(*folder, error)) continue;
        // create_directory makes one level: a missing program folder is not made.
        std::filesystem::create_directory(*folder, error);
        if (!std::filesystem::is_directory(*folder, error)) {
            return std::unexpected("Cannot create " + folder->string() + " directory.");
        }
    }
    return {};
}

}  // namespace ferrybox
