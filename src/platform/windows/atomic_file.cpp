/*
 * Replaces a file's content by writing a new file in the same folder and renaming it over the
 * target, so the target is not touched until the new bytes are complete. write() creates, writes,
 * flushes, closes and renames in that order, and a failure after creation deletes the temporary
 * file. removeLeftovers() clears temporary files that an interrupted run left behind, finding them
 * by the name pattern write() uses.
 */
#include "platform/atomic_file.h"

#include <windows.h>

#include <algorithm>
#include <random>
#include <string>

#include "platform/windows/handle_write.h"
#include "platform/windows/owned_handle.h"
#include "platform/windows/wide_text.h"

namespace ferrybox {
namespace {

// Shared by naming and cleanup: removeLeftovers() recognises a temporary file partly by this
// length.
constexpr std::size_t kRandomPart = 6;

PlatformError errorFor(const std::filesystem::path& target, std::string_view what, DWORD code) {
    return PlatformError{"Не удается записать " + WideText::pathText(target) + ": " +
                         std::string(what) + ": " + WideText::errorText(code)};
}

std::wstring temporaryName(const std::filesystem::path& target) {
    static constexpr wchar_t kLetters[] =
        L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    std::wstring name = L"." + target.filename().native() + L".";
    for (std::size_t i = 0; i < kRandomPart; ++i) name += kLetters[random() % 62];
    return name;
}

}  // namespace

void AtomicFile::removeLeftovers(const std::filesystem::path& target) {
    std::wstring prefix = L"." + target.filename().native() + L".";
    std::error_code error;
    auto directory =
        target.parent_path().empty() ? std::filesystem::path(".") : target.parent_path();
    for (std::filesystem::directory_iterator entries(directory, error), end;
         !error && entries != end; entries.increment(error)) {
        std::wstring name = entries->path().filename().native();
        // The length must match too: for a.txt the prefix .a.txt. has 7 characters, so a
        // leftover's name has 13.
        if (name.size() == prefix.size() + kRandomPart && name.starts_with(prefix)) {
            // A file that cannot be deleted, such as one write() still holds open without sharing,
            // is skipped and the scan goes on.
            std::error_code ignored;
            std::filesystem::remove(entries->path(), ignored);
        }
    }
}

// The new file inherits its folder's access rules, as every file a Windows program makes: the
// program folder of a branch office belongs to its user. OwnerOnly therefore asks for nothing.
std::expected<void, PlatformError> AtomicFile::write(const std::filesystem::path& target,
                                                     std::string_view bytes, NewFileMode) {
    std::filesystem::path temporary;
    OwnedHandle file;
    // CREATE_NEW refuses a name already taken, so that error alone earns another random name, up
    // to 16 tries in all.
    for (int attempt = 0; attempt < 16 && !file.valid(); ++attempt) {
        temporary = target.parent_path() / temporaryName(target);
        file.reset(::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file.valid() && ::GetLastError() != ERROR_FILE_EXISTS) break;
    }
    if (!file.valid()) return std::unexpected(errorFor(target, "временный файл", ::GetLastError()));

    bool ok = HandleWrite::all(file.get(), bytes) && ::FlushFileBuffers(file.get());
    DWORD code = ::GetLastError();
    auto failure = errorFor(target, "данные", code);
    // The handle shares nothing, so it must be closed before the rename, which it would block. An
    // earlier write or flush failure keeps its own message.
    if (!file.close() && ok) {
        ok = false;
        failure = errorFor(target, "закрытие", ::GetLastError());
    }
    // Write-through: the rename itself reaches the disk before this returns.
    if (ok && !::MoveFileExW(temporary.c_str(), target.c_str(),
                             MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        ok = false;
        failure = errorFor(target, "переименование", ::GetLastError());
    }
    if (!ok) {
        ::DeleteFileW(temporary.c_str());
        return std::unexpected(failure);
    }
    return {};
}

// Whether a file may be run follows from its name here, not from its permissions.
std::expected<void, PlatformError> AtomicFile::writeLike(const std::filesystem::path& target,
                                                         std::string_view bytes,
                                                         const std::filesystem::path&) {
    return write(target, bytes);
}

}  // namespace ferrybox
