/*
 * Holds an exclusive lock on a file for as long as a FileLock object lives. acquire() opens or
 * creates the file, locks it, and wraps the handle in a descriptor that the object then owns.
 * Moving passes the descriptor on and leaves -1 behind, so the lock is released once, by the last
 * owner.
 */
#include "platform/file_lock.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <utility>

#include "platform/windows/wide_text.h"

namespace ferrybox {

// The lock's descriptor is a C runtime one over the file's handle, so the class keeps one shape
// on every system.
std::expected<FileLock, PlatformError> FileLock::acquire(const std::filesystem::path& lockFile,
                                                         Wait wait) {
    // All sharing is allowed, so a second process can open the file too and meets the lock itself,
    // where it can wait or be told who is in the way.
    HANDLE file = ::CreateFileW(lockFile.c_str(), GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return std::unexpected(PlatformError{"Не удается открыть файл блокировки " +
                                             WideText::pathText(lockFile) + ": " +
                                             WideText::errorText(::GetLastError())});
    }
    // Without LOCKFILE_FAIL_IMMEDIATELY the call below blocks until the lock is free.
    DWORD flags =
        LOCKFILE_EXCLUSIVE_LOCK | (wait == Wait::DontBlock ? LOCKFILE_FAIL_IMMEDIATELY : 0);
    // Offset 0 with the largest length covers the whole file; a range past the end can be locked,
    // so an empty file works as well.
    OVERLAPPED whole{};
    if (!::LockFileEx(file, flags, 0, MAXDWORD, MAXDWORD, &whole)) {
        DWORD code = ::GetLastError();
        ::CloseHandle(file);
        // Only a lock held elsewhere gets the HeldByAnother kind, so a caller can tell it from a
        // real failure.
        if (code == ERROR_LOCK_VIOLATION || code == ERROR_IO_PENDING) {
            return std::unexpected(PlatformError{
                "Файл блокировки " + WideText::pathText(lockFile) + " занят другим процессом",
                PlatformError::Kind::HeldByAnother});
        }
        return std::unexpected(PlatformError{"Не удается заблокировать " +
                                             WideText::pathText(lockFile) + ": " +
                                             WideText::errorText(code)});
    }
    // From here on the descriptor owns the handle, and _close() closes both; CloseHandle() is
    // right only if this call fails.
    int descriptor = ::_open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDWR);
    if (descriptor < 0) {
        ::CloseHandle(file);
        return std::unexpected(PlatformError{"Не удается заблокировать " +
                                             WideText::pathText(lockFile) +
                                             ": нет дескриптора файла"});
    }
    return FileLock(descriptor);
}

FileLock::FileLock(FileLock&& other) noexcept
    : m_descriptor(std::exchange(other.m_descriptor, -1)) {}

// Closing the handle releases the lock.
FileLock& FileLock::operator=(FileLock&& other) noexcept {
    // Without this check, assigning a lock to itself would close its own descriptor and lose the
    // lock.
    if (this != &other) {
        if (m_descriptor >= 0) ::_close(m_descriptor);
        m_descriptor = std::exchange(other.m_descriptor, -1);
    }
    return *this;
}

FileLock::~FileLock() {
    if (m_descriptor >= 0) ::_close(m_descriptor);
}

}  // namespace ferrybox
