#include "platform/owner_only_folder.h"

#include <windows.h>

#include "platform/windows/wide_text.h"

namespace ferrybox {

// A new folder inherits its parent's access list: a portable copy's folders are closed to others
// exactly as far as the folder the user put it in is, an installed copy's as its user's
// %LOCALAPPDATA% is.
std::expected<void, PlatformError> OwnerOnlyFolder::make(const std::filesystem::path& folder) {
    DWORD attributes = ::GetFileAttributesW(folder.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return {};
    }
    if (!::CreateDirectoryW(folder.c_str(), nullptr)) {
        return std::unexpected(PlatformError{"Не удается создать папку " +
                                             WideText::pathText(folder) + ": " +
                                             WideText::errorText(::GetLastError())});
    }
    return {};
}

}  // namespace ferrybox
