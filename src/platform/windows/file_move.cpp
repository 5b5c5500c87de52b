#include "platform/file_move.h"

#include <windows.h>

#include "platform/file_copy.h"
#include "platform/windows/owned_handle.h"
#include "platform/windows/wide_text.h"

namespace ferrybox {
namespace {

PlatformError moveError(const std::filesystem::path& source, const std::filesystem::path& target,
                        DWORD code) {
    return PlatformError{"Cannot move " + WideText::pathText(source) + " to " +
                         WideText::pathText(target) + ": " + WideText::errorText(code)};
}

// A plain file with one name: a hard-linked file would stay shared with its other name.
bool isPlainSingleFile(const std::filesystem::path& file) {
    OwnedHandle handle(
        ::CreateFileW(file.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!handle.valid() || !::GetFileInformationByHandle(handle.get(), &info)) return false;
    constexpr DWORD kNotPlain = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
    return (info.dwFileAttributes & kNotPlain) == 0 && info.nNumberOfLinks == 1;
}

}  // namespace

std::expected<void, PlatformError> FileMove::moveNoReplace(const std::filesystem::path& source,
                                                           const std::filesystem::path& target) {
    // Without MOVEFILE_REPLACE_EXISTING the move fails on an existing target. Within a volume it
    // is a rename; across volumes the copy takes the target's name only once it is whole.
    if (::MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) return {};
    DWORD code = ::GetLastError();
    if (code != ERROR_NOT_SAME_DEVICE) return std::unexpected(moveError(source, target, code));
    auto partial = target.parent_path() / (std::string(FileCopy::kTemporaryPrefix) + "archive");
    ::DeleteFileW(partial.c_str());
    if (auto copied = FileCopy::copyExclusive(source, partial); !copied) {
        return std::unexpected(copied.error());
    }
    if (!::MoveFileExW(partial.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) {
        code = ::GetLastError();
        ::DeleteFileW(partial.c_str());
        return std::unexpected(moveError(source, target, code));
    }
    if (!::DeleteFileW(source.c_str())) {
        code = ::GetLastError();
        ::DeleteFileW(target.c_str());
        return std::unexpected(moveError(source, target, code));
    }
    return {};
}

std::expected<void, PlatformError> FileMove::renameReplacing(const std::filesystem::path& source,
                                                             const std::filesystem::path& target) {
    if (!isPlainSingleFile(source)) {
        return std::unexpected(moveError(source, target, ERROR_ACCESS_DENIED));
    }
    if (!::MoveFileExW(source.c_str(), target.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return std::unexpected(moveError(source, target, ::GetLastError()));
    }
    return {};
}

}  // namespace ferrybox
