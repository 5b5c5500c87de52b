#include "platform/file_stamp.h"

#include <windows.h>

#include "platform/windows/owned_handle.h"

namespace ferrybox {

std::optional<FileStamp> FileStamp::of(const std::filesystem::path& file) {
    // Opened for no access at all: the writer that still holds the file is not disturbed. A
    // reparse point (a link, a junction) is examined itself, not what it points at.
    OwnedHandle handle(::CreateFileW(
        file.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!handle.valid()) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(handle.get(), &info)) return std::nullopt;
    auto join = [](DWORD high, DWORD low) {
        return (static_cast<std::uint64_t>(high) << 32) | low;
    };
    // FILETIME counts 100 ns steps.
    auto written = join(info.ftLastWriteTime.dwHighDateTime, info.ftLastWriteTime.dwLowDateTime);
    return FileStamp{info.dwVolumeSerialNumber, join(info.nFileIndexHigh, info.nFileIndexLow),
                     join(info.nFileSizeHigh, info.nFileSizeLow),
                     static_cast<std::int64_t>(written) * 100};
}

}  // namespace ferrybox
