#include "platform/file_move.h"

#include <windows.h>

#include "platform/file_copy.h"
#include "platform/file_stamp.h"
#include "platform/source_file.h"
#include "platform/windows/wide_text.h"

namespace ferrybox {
namespace {

PlatformError moveError(const std::filesystem::path& source, const std::filesystem::path& target,
                        DWORD code) {
    return PlatformError{"Не удается переместить " + WideText::pathText(source) + " в " +
                         WideText::pathText(target) + ": " + WideText::errorText(code)};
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
    auto opened = SourceFile::open(source);
    if (!opened) return std::unexpected(moveError(source, target, ERROR_ACCESS_DENIED));
    return renameReplacing(*opened, target);
}

std::expected<void, PlatformError> FileMove::renameReplacing(const SourceFile& sourceFile,
                                                             const std::filesystem::path& target) {
    // A hard-linked file would stay shared with its other name.
    const auto& source = sourceFile.path();
    if (sourceFile.hasOtherNames()) {
        return std::unexpected(moveError(source, target, ERROR_ACCESS_DENIED));
    }
    if (!::MoveFileExW(source.c_str(), target.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return std::unexpected(moveError(source, target, ::GetLastError()));
    }
    // The move goes by name; what it moved must be the open file, or it goes back.
    auto moved = FileStamp::of(target);
    if (moved && moved->sameFileAs(sourceFile.stamp())) return {};
    ::MoveFileExW(target.c_str(), source.c_str(), MOVEFILE_WRITE_THROUGH);
    return std::unexpected(moveError(source, target, ERROR_FILE_INVALID));
}

}  // namespace ferrybox
