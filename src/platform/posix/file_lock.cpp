/*
 * Holds an exclusive flock for as long as a FileLock object lives. acquire opens or creates the
 * lock file and takes the lock, and closing the descriptor gives it back. The file itself stays on
 * the disk.
 */
#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace ferrybox {

std::expected<FileLock, PlatformError> FileLock::acquire(const std::filesystem::path& lockFile,
                                                         Wait wait) {
    // Without O_CLOEXEC a program started from here would inherit the descriptor and could keep
    // the lock held after this object is gone.
    int descriptor = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (descriptor < 0) {
        return std::unexpected(PlatformError{"Не удается открыть файл блокировки " +
                                             lockFile.string() + ": " + std::strerror(errno)});
    }
    int operation = LOCK_EX | (wait == Wait::DontBlock ? LOCK_NB : 0);
    int result;
    do {
        result = ::flock(descriptor, operation);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        int error = errno;
        ::close(descriptor);
        // A busy lock gets its own error kind, so that callers can tell it from a real failure. It
        // arises only with DontBlock, as otherwise flock waits.
        if (error == EWOULDBLOCK) {
            return std::unexpected(
                PlatformError{"Файл блокировки " + lockFile.string() + " занят другим процессом",
                              PlatformError::Kind::HeldByAnother});
        }
        return std::unexpected(PlatformError{"Не удается заблокировать " + lockFile.string() +
                                             ": " + std::strerror(error)});
    }
    return FileLock(descriptor);
}

// The moved-from object keeps -1, so its destructor does not release the lock.
FileLock::FileLock(FileLock&& other) noexcept
    : m_descriptor(std::exchange(other.m_descriptor, -1)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
    if (this != &other) {
        // The lock held so far is released before the other one is taken over.
        if (m_descriptor >= 0) ::close(m_descriptor);
        m_descriptor = std::exchange(other.m_descriptor, -1);
    }
    return *this;
}

FileLock::~FileLock() {
    if (m_descriptor >= 0) ::close(m_descriptor);
}

}  // namespace ferrybox
