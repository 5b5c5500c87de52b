#include "platform/file_open.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>

#include "platform/windows/owned_handle.h"

namespace ferrybox {

std::FILE* FileOpen::forReading(const std::filesystem::path& path) {
    int descriptor = descriptorForReading(path);
    if (descriptor < 0) return nullptr;
    std::FILE* file = ::_fdopen(descriptor, "rb");
    if (!file) ::_close(descriptor);
    return file;
}

// The handle is not inheritable, so no child process (a job, the update script) keeps the file
// open. A reparse point is opened itself and refused, as is anything but a disk file.
int FileOpen::descriptorForReading(const std::filesystem::path& path) {
    OwnedHandle file(::CreateFileW(path.c_str(), GENERIC_READ,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file.valid()) {
        errno = ::GetLastError() == ERROR_ACCESS_DENIED ? EACCES : ENOENT;
        return -1;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    constexpr DWORD kNotAFile = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
    if (!::GetFileInformationByHandle(file.get(), &info) ||
        (info.dwFileAttributes & kNotAFile) != 0 || ::GetFileType(file.get()) != FILE_TYPE_DISK) {
        errno = EINVAL;
        return -1;
    }
    int descriptor = ::_open_osfhandle(reinterpret_cast<intptr_t>(file.get()), _O_RDONLY);
    if (descriptor < 0) return -1;
    file.release();
    ::_setmode(descriptor, _O_BINARY);
    return descriptor;
}

// Links to files need administrator rights on Windows; the folder is the program's own.
int FileOpen::descriptorForNewContent(const std::filesystem::path& path) {
    return ::_wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY | _O_NOINHERIT,
                    _S_IREAD | _S_IWRITE);
}

}  // namespace ferrybox
