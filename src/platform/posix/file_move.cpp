#include "platform/file_move.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/file_copy.h"
#include "platform/posix/stat_stamp.h"
#include "platform/source_file.h"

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
    return PlatformError{"Не удается переместить " + source.string() + " в " + target.string() +
                         ": " + std::strerror(error)};
}

// Gives a finished copy the target's name, failing when that name exists. Answers false with
// errno EPERM or EOPNOTSUPP where the file system can do neither.
bool publishNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    if (errno != EINVAL && errno != ENOSYS) return false;
    if (::link(from.c_str(), to.c_str()) != 0) return false;
    ::unlink(from.c_str());
    return true;
}

// The copy takes the target's name only once it is whole and on the disk: a crash in the middle
// leaves a hidden leftover, not a partial file that the archive would keep for good while the
// queued original is dropped as a name already archived.
std::expected<void, PlatformError> copyUnderTargetName(const std::filesystem::path& source,
                                                       const std::filesystem::path& target) {
    // One fixed name, which a long target name cannot make too long: the archive is filled by
    // one send cycle at a time, and a copy left by one that crashed is simply replaced.
    auto partial = target.parent_path() / (std::string(FileCopy::kTemporaryPrefix) + "archive");
    ::unlink(partial.c_str());
    if (auto copied = FileCopy::copyExclusive(source, partial); !copied) {
        return std::unexpected(copied.error());
    }
    if (publishNoReplace(partial, target)) return {};
    int error = errno;
    ::unlink(partial.c_str());
    if (error == EPERM || error == EOPNOTSUPP) return FileCopy::copyExclusive(source, target);
    return std::unexpected(moveError(source, target, error));
}

std::expected<void, PlatformError> moveByCopy(const std::filesystem::path& source,
                                              const std::filesystem::path& target) {
    if (auto copied = copyUnderTargetName(source, target); !copied) {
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
    auto opened = SourceFile::open(source);
    if (!opened) return std::unexpected(moveError(source, target, EPERM));
    return renameReplacing(*opened, target);
}

std::expected<void, PlatformError> FileMove::renameReplacing(const SourceFile& sourceFile,
                                                             const std::filesystem::path& target) {
    // A file with a second name would stay shared with it.
    const auto& source = sourceFile.path();
    if (sourceFile.hasOtherNames()) return std::unexpected(moveError(source, target, EPERM));
    if (::rename(source.c_str(), target.c_str()) != 0) {
        return std::unexpected(moveError(source, target, errno));
    }
    // No call renames an open file by its descriptor, so the rename goes by name and what it
    // moved is checked afterwards.
    struct stat moved {};
    if (::lstat(target.c_str(), &moved) == 0 && StampOf(moved).sameFileAs(sourceFile.stamp())) {
        return {};
    }
    ::renameat2(AT_FDCWD, target.c_str(), AT_FDCWD, source.c_str(), RENAME_NOREPLACE);
    return std::unexpected(moveError(source, target, ESTALE));
}

}  // namespace ferrybox
