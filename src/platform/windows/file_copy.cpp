#include "platform/file_copy.h"

#include <windows.h>

#include <random>
#include <string>

#include "platform/windows/owned_handle.h"
#include "platform/windows/wide_text.h"

namespace ferrybox {
namespace {

PlatformError copyError(const std::filesystem::path& source, const std::filesystem::path& target,
                        DWORD code) {
    return PlatformError{"Cannot copy " + WideText::pathText(source) + " to " +
                         WideText::pathText(target) + ": " + WideText::errorText(code)};
}

std::filesystem::path temporaryBeside(const std::filesystem::path& target) {
    std::random_device random;
    std::wstring name(FileCopy::kTemporaryPrefix.begin(), FileCopy::kTemporaryPrefix.end());
    for (int i = 0; i < 6; ++i) name += static_cast<wchar_t>(L'a' + random() % 26);
    return target.parent_path() / name;
}

// Brings one file's bytes to the disk; the system has no call that flushes a whole volume
// without administrator rights.
bool flushFile(const std::filesystem::path& file) {
    OwnedHandle handle(::CreateFileW(file.c_str(), GENERIC_WRITE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    return handle.valid() && ::FlushFileBuffers(handle.get());
}

}  // namespace

// CopyFileW takes the source's attributes and modification time over to the copy. Copies are
// flushed one by one, so flushFileSystemOf() has nothing left to do.
std::expected<void, PlatformError> FileCopy::copyReplacing(const std::filesystem::path& source,
                                                           const std::filesystem::path& target) {
    auto temporary = temporaryBeside(target);
    bool ok = ::CopyFileW(source.c_str(), temporary.c_str(), TRUE) && flushFile(temporary) &&
              ::MoveFileExW(temporary.c_str(), target.c_str(),
                            MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!ok) {
        DWORD code = ::GetLastError();
        ::DeleteFileW(temporary.c_str());
        return std::unexpected(copyError(source, target, code));
    }
    return {};
}

std::expected<void, PlatformError> FileCopy::copyExclusive(const std::filesystem::path& source,
                                                           const std::filesystem::path& target) {
    if (!::CopyFileW(source.c_str(), target.c_str(), TRUE)) {
        return std::unexpected(copyError(source, target, ::GetLastError()));
    }
    if (!flushFile(target)) {
        DWORD code = ::GetLastError();
        ::DeleteFileW(target.c_str());
        return std::unexpected(copyError(source, target, code));
    }
    return {};
}

std::expected<void, PlatformError> FileCopy::flushFileSystemOf(const std::filesystem::path&) {
    return {};
}

void FileCopy::removeLeftovers(const std::filesystem::path& directory) {
    std::wstring prefix(kTemporaryPrefix.begin(), kTemporaryPrefix.end());
    std::error_code error;
    for (std::filesystem::directory_iterator entries(directory, error), end;
         !error && entries != end; entries.increment(error)) {
        if (entries->path().filename().native().starts_with(prefix)) {
            std::error_code ignored;
            std::filesystem::remove(entries->path(), ignored);
        }
    }
}

}  // namespace ferrybox
