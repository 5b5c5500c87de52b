/*
 * Copies a file through open handles into a file that must not exist yet, carrying over its time
 * and some attributes. copyReplacing() writes to a temporary name beside the target and then moves
 * it over the target, so the target's name never shows a half-written copy. copyExclusive() writes
 * under the target's own name and fails if that is taken. Both rely on copyOpenFile() and turn its
 * system code into an error text. removeLeftovers() finds temporaries that an interrupted copy
 * left by the prefix temporaryBeside() gives them.
 */
#include "platform/file_copy.h"

#include <windows.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/source_file.h"
#include "platform/windows/handle_write.h"
#include "platform/windows/owned_handle.h"
#include "platform/windows/wide_text.h"

namespace ferrybox {
namespace {

PlatformError copyError(const std::filesystem::path& source, const std::filesystem::path& target,
                        DWORD code) {
    return PlatformError{"Не удается скопировать " + WideText::pathText(source) + " в " +
                         WideText::pathText(target) + ": " + WideText::errorText(code)};
}

// The name is in the target's own folder, so the final move stays a rename. Six random letters
// give 26^6, about 309 million names; if one is taken, CREATE_NEW in copyOpenFile() fails instead
// of overwriting it.
std::filesystem::path temporaryBeside(const std::filesystem::path& target) {
    std::random_device random;
    std::wstring name(FileCopy::kTemporaryPrefix.begin(), FileCopy::kTemporaryPrefix.end());
    for (int i = 0; i < 6; ++i) name += static_cast<wchar_t>(L'a' + random() % 26);
    return target.parent_path() / name;
}

// Reads by offset from the start, so one open file can be copied more than once.
bool copyBytes(HANDLE from, HANDLE to) {
    std::vector<char> buffer(1 << 20);
    std::uint64_t offset = 0;
    for (;;) {
        OVERLAPPED at{};
        // The 64-bit offset goes in as two halves: at 5 GiB (0x140000000) Offset is 0x40000000 and
        // OffsetHigh is 1.
        at.Offset = static_cast<DWORD>(offset);
        at.OffsetHigh = static_cast<DWORD>(offset >> 32);
        DWORD count = 0;
        if (!::ReadFile(from, buffer.data(), static_cast<DWORD>(buffer.size()), &count, &at)) {
            // A read that starts at the end with an explicit offset fails with this code instead
            // of giving a count of 0, so both mean the end.
            if (::GetLastError() == ERROR_HANDLE_EOF) return true;
            return false;
        }
        if (count == 0) return true;
        if (!HandleWrite::all(to, std::string_view(buffer.data(), count))) return false;
        offset += count;
    }
}

// Into a new file at target, with the source's modification time and its read-only, hidden
// and system attributes, as CopyFileW gives them; on the disk before it is closed. 0 or the
// system's error code; a failed copy leaves no file at target.
DWORD copyOpenFile(HANDLE from, const std::filesystem::path& target) {
    OwnedHandle to(::CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
    // Returning here skips the deletion below, so a file that already had this name survives.
    if (!to.valid()) return ::GetLastError();
    BY_HANDLE_FILE_INFORMATION info{};
    FILETIME written{};
    // The time is set after the bytes, since writing would change it again, and the flush comes
    // last to cover both. The chain stops at the first failure, so GetLastError() below tells of
    // that step.
    bool ok = copyBytes(from, to.get()) && ::GetFileInformationByHandle(from, &info) &&
              ::GetFileTime(from, nullptr, nullptr, &written) &&
              ::SetFileTime(to.get(), nullptr, nullptr, &written) && ::FlushFileBuffers(to.get());
    DWORD code = ok ? 0 : ::GetLastError();
    // The handle shares nothing, so the file could not be deleted by name while it is open. The
    // code is taken first because closing may change the last error.
    to.close();
    // Other attributes are dropped: a compressed, read-only file with the archive bit, 0x821,
    // gives 0x21.
    constexpr DWORD kKept = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                            FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;
    if (ok && (info.dwFileAttributes & kKept) != 0 &&
        !::SetFileAttributesW(target.c_str(), info.dwFileAttributes & kKept)) {
        code = ::GetLastError();
    }
    // A read-only file cannot be deleted, so its attributes are reset first.
    if (code != 0) {
        ::SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);
        ::DeleteFileW(target.c_str());
    }
    return code;
}

HANDLE handleOf(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

}  // namespace

// Each copy is flushed on its own, so flushFileSystemOf() has nothing left to do.
std::expected<void, PlatformError> FileCopy::copyReplacing(const SourceFile& source,
                                                           const std::filesystem::path& target) {
    auto temporary = temporaryBeside(target);
    DWORD code = copyOpenFile(handleOf(source.m_handle), temporary);
    // On failure the old target stays and the temporary is removed; the code is saved before that
    // cleanup can change it.
    if (code == 0 && !::MoveFileExW(temporary.c_str(), target.c_str(),
                                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        code = ::GetLastError();
        ::SetFileAttributesW(temporary.c_str(), FILE_ATTRIBUTE_NORMAL);
        ::DeleteFileW(temporary.c_str());
    }
    if (code != 0) return std::unexpected(copyError(source.path(), target, code));
    return {};
}

std::expected<void, PlatformError> FileCopy::copyExclusive(const std::filesystem::path& source,
                                                           const std::filesystem::path& target) {
    auto opened = SourceFile::open(source);
    if (!opened) return std::unexpected(opened.error());
    if (DWORD code = copyOpenFile(handleOf(opened->m_handle), target); code != 0) {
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
    // A folder that cannot be opened sets the error and ends the loop at once.
    for (std::filesystem::directory_iterator entries(directory, error), end;
         !error && entries != end; entries.increment(error)) {
        if (entries->path().filename().native().starts_with(prefix)) {
            // A separate error code, so one file that cannot be removed does not end the loop.
            std::error_code ignored;
            std::filesystem::remove(entries->path(), ignored);
        }
    }
}

}  // namespace ferrybox
