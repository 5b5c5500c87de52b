#include "platform/program_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "platform/home_folder.h"

namespace ferrybox {
namespace {

bool inOwnGroups(gid_t group) {
    if (group == ::getegid()) return true;
    int count = ::getgroups(0, nullptr);
    if (count <= 0) return false;
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    count = ::getgroups(count, groups.data());
    for (int i = 0; i < count; ++i) {
        if (groups[static_cast<std::size_t>(i)] == group) return true;
    }
    return false;
}

// The permission bits alone, as they read for this user: root's power to write anywhere does
// not make a read-only folder its own.
bool permissionsGrantWrite(const struct stat& status) {
    if (status.st_uid == ::geteuid()) return (status.st_mode & S_IWUSR) != 0;
    if (inOwnGroups(status.st_gid)) return (status.st_mode & S_IWGRP) != 0;
    return (status.st_mode & S_IWOTH) != 0;
}

bool underSystemTree(const std::filesystem::path& folder) {
    // The package manager's tree, even for root, who may write there.
    std::string text = folder.lexically_normal().string();
    return text == "/usr" || text.starts_with("/usr/");
}

}  // namespace

std::filesystem::path ProgramFolder::executablePath() {
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path{} : path;
}

bool ProgramFolder::isInstalledCopy(const std::filesystem::path& executable) {
    auto folder = executable.parent_path();
    if (folder.empty()) return false;
    if (underSystemTree(folder)) return true;
    struct stat status {};
    if (::stat(folder.c_str(), &status) != 0) return false;
    // access() also sees read-only mounts and access lists.
    return !permissionsGrantWrite(status) || ::access(folder.c_str(), W_OK) != 0;
}

std::filesystem::path ProgramFolder::perUserFolder(const Environment& environment) {
    // A relative XDG_DATA_HOME is invalid and ignored, as the base directory rules say.
    if (auto data = environment.get("XDG_DATA_HOME"); data && data->starts_with('/')) {
        return std::filesystem::path(*data) / "ferrybox";
    }
    auto home = HomeFolder::locate(environment);
    if (home.empty()) return {};
    return home / ".local" / "share" / "ferrybox";
}

void ProgramFolder::createPerUserFolder(const std::filesystem::path& folder) {
    std::error_code error;
    if (std::filesystem::exists(folder, error)) return;
    // The parents (~/.local, ~/.local/share) are ordinary folders: 0755 less the umask, never
    // writable by others even under umask 000, as create_directories' 0777 would be. Only the
    // program's own folder is closed to others.
    std::filesystem::path parent;
    for (const auto& part : folder.parent_path()) {
        parent /= part;
        ::mkdir(parent.c_str(), 0755);
    }
    if (::mkdir(folder.c_str(), 0700) == 0) ::chmod(folder.c_str(), 0700);
}

}  // namespace ferrybox
