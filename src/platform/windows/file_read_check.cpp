#include "platform/file_read_check.h"

#include <windows.h>

#include "platform/windows/owned_handle.h"
#include "platform/windows/wide_text.h"

namespace ferrybox {

// Opened without following a reparse point (a symbolic link or a junction), so the attributes
// checked are the name's own; a disk file is the only kind a send takes.
std::expected<void, PlatformError> FileReadCheck::regularAndReadable(
    const std::filesystem::path& path) {
    OwnedHandle file(::CreateFileW(path.c_str(), GENERIC_READ,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file.valid()) return std::unexpected(PlatformError{WideText::errorText(::GetLastError())});
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(file.get(), &info)) {
        return std::unexpected(PlatformError{WideText::errorText(::GetLastError())});
    }
    bool folder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    bool reparsePoint = (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    if (folder || reparsePoint || ::GetFileType(file.get()) != FILE_TYPE_DISK) {
        return std::unexpected(PlatformError{"это не обычный файл"});
    }
    return {};
}

}  // namespace ferrybox
