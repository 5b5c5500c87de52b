#pragma once

#include <shlobj.h>

#include <filesystem>

namespace ferrybox {

// A folder the shell knows (the Startup folder, Program Files, Local AppData, ...) as Explorer
// shows it; empty when the system does not tell (a profile without one).
inline std::filesystem::path knownFolder(const KNOWNFOLDERID& id) {
    wchar_t* folder = nullptr;
    std::filesystem::path found;
    if (::SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &folder) == S_OK) found = folder;
    ::CoTaskMemFree(folder);
    return found;
}

}  // namespace ferrybox
