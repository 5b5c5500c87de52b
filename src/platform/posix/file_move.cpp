#include "platform/file_move.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/file_copy.h"

namespace ferrybox {
namespace {

enum class Outcome { Moved, Failed, Unsupported, OtherFileSystem };

Outcome classifyRename(int result) {
    if (result == 0) return Outcome::Moved;
    if (errno == EXDEV) return Outcome::OtherFileSystem;
    if (errno == EINVAL || errno == ENOSYS) return Outcome::Unsupported;
    return Outcome::Failed;
}

Outcome classifyLink(int result) {
    if (result == 0) return Outcome::Moved;
    if (errno == EXDEV || errno == EPERM || errno == EOPNOTSUPP) return Outcome::OtherFileSystem;
    return Outcome::Failed;
}

PlatformError moveError(const std::filesystem::path& source, const std::filesystem::path& target,
                        int error) {
    return PlatformError{"Cannot move " + source.string() + " to " + target.string() + ": " +
                         std::strerror(error)};
}

std::expected<void, PlatformError> moveByCopy(const std::filesystem::path& source,
                                              const std::filesystem::path& target) {
    if (auto copied = FileCopy::copyExclusive(source, target); !copied) {
        return std::unexpected(copied.error());
    }
    if (::unlink(source.c_str()) != 0) {
        int error = errno;
        ::unlink(target.c_str());
        return std::unexpected(moveError(source, target, error));
    }
    return {};
}

}  // namespace

std::expected<void, PlatformError> FileMove::moveNoReplace(const std::filesystem::path& source,
                                                           const std::filesystem::path& target) {
    // A rename that refuses to replace; file systems without it get a hard link, which fails on
    // an existing name just the same, and the source's name is dropped afterwards.
    Outcome outcome = classifyRename(
        ::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE));
    if (outcome == Outcome::Unsupported) {
        outcome = classifyLink(::link(source.c_str(), target.c_str()));
        if (outcome == Outcome::Moved && ::unlink(source.c_str()) != 0) {
            int error = errno;
            ::unlink(target.c_str());
            return std::unexpected(moveError(source, target, error));
        }
    }
    switch (outcome) {
        case Outcome::Moved:
            return {};
        case Outcome::Failed:
            return std::unexpected(moveError(source, target, errno));
        case Outcome::Unsupported:
        case Outcome::OtherFileSystem:
            break;
    }
    return moveByCopy(source, target);
}

std::expected<void, PlatformError> FileMove::renameReplacing(const std::filesystem::path& source,
                                                             const std::filesystem::path& target) {
    // A symbolic link would move instead of its content, and a file with a second name would
    // stay shared with it.
    struct stat info{};
    if (::lstat(source.c_str(), &info) != 0) return std::unexpected(moveError(source, target, errno));
    if (!S_ISREG(info.st_mode) || info.st_nlink != 1) {
        return std::unexpected(moveError(source, target, EPERM));
    }
    if (::rename(source.c_str(), target.c_str()) != 0) {
        return std::unexpected(moveError(source, target, errno));
    }
    return {};
}

}  // namespace ferrybox
