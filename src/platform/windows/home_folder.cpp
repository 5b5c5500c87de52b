/*
 * Finds the user's profile folder from USERPROFILE or, without that variable, from the shell; the
 * path is empty when the shell fails too.
 */
#include "platform/home_folder.h"

#include <shlobj.h>

#include "platform/windows/wide_text.h"

namespace ferrybox {

std::filesystem::path HomeFolder::locate(const Environment& environment) {
    if (auto profile = environment.get("USERPROFILE")) {
        return std::filesystem::path(WideText::fromUtf8(*profile));
    }
    wchar_t* folder = nullptr;
    std::filesystem::path found;
    if (::SHGetKnownFolderPath(FOLDERID_Profile, 0, nullptr, &folder) == S_OK) found = folder;
    ::CoTaskMemFree(folder);
    return found;
}

}  // namespace ferrybox
