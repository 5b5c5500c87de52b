#pragma once

#include <expected>
#include <filesystem>

#include "platform/platform_error.h"

namespace ferrybox {

// An exclusive advisory lock on a lock file, held until the object dies. Two threads of one
// process exclude each other as two processes do, since each acquire opens the file anew; the
// system drops the lock when the process dies.
class FileLock {
public:
    enum class Wait { Block, DontBlock };

    // Fails with an error when the file cannot be opened, or with Kind::HeldByAnother when
    // Wait::DontBlock was asked and another holder has the lock.
    static std::expected<FileLock, PlatformError> acquire(const std::filesystem::path& lockFile,
                                                          Wait wait = Wait::Block);

    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock();

private:
    explicit FileLock(int descriptor) : m_descriptor(descriptor) {}
    int m_descriptor = -1;
};

}  // namespace ferrybox
