#include "platform/program_folder.h"

namespace ferrybox {

std::filesystem::path ProgramFolder::executablePath() {
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path{} : path;
}

std::filesystem::path ProgramFolder::locate(const std::filesystem::path& executable,
                                            const Environment& environment) {
    if (auto home = environment.get("FERRYBOX_HOME")) {
        std::error_code error;
        auto absolute = std::filesystem::absolute(*home, error);
        return error ? std::filesystem::path(*home) : absolute;
    }
    return executable.parent_path();
}

}  // namespace ferrybox
