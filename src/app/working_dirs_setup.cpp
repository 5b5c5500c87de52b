#include "app/working_dirs_setup.h"

#include "platform/owner_only_folder.h"
#include "platform/path_text.h"

namespace ferrybox {

WorkingDirs WorkingDirsIn(const std::filesystem::path& programDir) {
    return WorkingDirs{programDir / "Logs", programDir / "Sents", programDir / "ForEmail",
                       programDir / "ForFTP"};
}

std::expected<void, AppError> CreateWorkingDirs(const WorkingDirs& dirs) {
    // They hold the branch's books, so a new one is its owner's alone whatever the umask.
    // OwnerOnlyFolder makes one level: a missing program folder is not made.
    for (const auto* folder : {&dirs.logs, &dirs.sents, &dirs.forEmail, &dirs.forFtp}) {
        if (!OwnerOnlyFolder::make(*folder)) {
            return std::unexpected(AppError{
                AppError::Kind::File, "Не удается создать папку " + PathText::of(*folder) + "."});
        }
    }
    // The self-update's folder is made here too, so that it is owner-only from the start; the
    // update check makes it itself where it is still missing, so a failure here stops nothing.
    (void)OwnerOnlyFolder::make(dirs.logs.parent_path() / "Temp");
    return {};
}

}  // namespace ferrybox
