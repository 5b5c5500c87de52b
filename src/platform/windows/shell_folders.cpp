#include "platform/shell_folders.h"

#include <shlobj.h>

namespace ferrybox {
namespace {

// The user's own folder, as Explorer shows it; empty when the system does not tell (a profile
// without one), and a shortcut formed from it then names a file nobody looks at.
std::filesystem::path knownFolder(const KNOWNFOLDERID& id) {
    wchar_t* folder = nullptr;
    std::filesystem::path found;
    if (::SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &folder) == S_OK) found = folder;
    ::CoTaskMemFree(folder);
    return found;
}

}  // namespace

ShellFolders ShellFolders::locate(const Environment&) {
    return ShellFolders{knownFolder(FOLDERID_Startup), knownFolder(FOLDERID_Desktop)};
}

}  // namespace ferrybox
