/*
 * Replaces a file's contents so that the target's name leads either to the old bytes or to the
 * complete new ones. The bytes go to a hidden temporary file beside the target, which is flushed
 * and then renamed over it. The two public writers differ only in where the permission bits come
 * from, and both end in writeWithPermissions. A process that dies before the rename leaves its
 * temporary behind; removeLeftovers finds it by the same name pattern, so the two must change
 * together.
 */
#include "platform/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/posix/posix_write.h"

namespace ferrybox {
namespace {

// The reason is taken from errno, so this must run before another call can overwrite it.
PlatformError errorFor(const std::filesystem::path& target, std::string_view what) {
    return PlatformError{"Не удается записать " + target.string() + ": " + std::string(what) +
                         ": " + std::strerror(errno)};
}

void syncDirectory(const std::filesystem::path& directory) {
    // A target given as a bare file name has an empty parent, which stands for the current
    // directory. A failure here goes unreported, because the rename has already taken place.
    int descriptor =
        ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0) {
        ::fsync(descriptor);
        ::close(descriptor);
    }
}

std::expected<void, PlatformError> writeWithPermissions(const std::filesystem::path& target,
                                                        std::string_view bytes,
                                                        mode_t permissions) {
    auto directory = target.parent_path();
    // For /srv/a.conf this gives /srv/.a.conf.XXXXXX. Staying in the target's directory keeps the
    // later rename within one file system, and mkstemp replaces the X characters in place, so
    // pattern then holds the real name.
    std::string pattern = (directory / ("." + target.filename().string() + ".XXXXXX")).string();
    int descriptor = ::mkstemp(pattern.data());
    if (descriptor < 0) return std::unexpected(errorFor(target, "временный файл"));

    // The flush comes before the rename, so that the target's name does not reach the disk ahead
    // of its data. The chain stops at the first failure and leaves that step's errno for the
    // message.
    bool ok = ::fchmod(descriptor, permissions) == 0 && PosixWrite::all(descriptor, bytes) &&
              ::fsync(descriptor) == 0;
    // Built before close, which may change errno; when all went well the text is simply not used.
    auto failure = errorFor(target, "данные");
    if (::close(descriptor) != 0 && ok) {
        ok = false;
        failure = errorFor(target, "закрытие");
    }
    if (ok && ::rename(pattern.c_str(), target.c_str()) != 0) {
        ok = false;
        failure = errorFor(target, "переименование");
    }
    if (!ok) {
        ::unlink(pattern.c_str());
        return std::unexpected(failure);
    }
    syncDirectory(directory);
    return {};
}

}  // namespace

void AtomicFile::removeLeftovers(const std::filesystem::path& target) {
    std::string prefix = "." + target.filename().string() + ".";
    constexpr std::size_t kRandomPart = 6;  // the XXXXXX of mkstemp
    std::error_code error;
    auto directory =
        target.parent_path().empty() ? std::filesystem::path(".") : target.parent_path();
    for (std::filesystem::directory_iterator entries(directory, error), end;
         !error && entries != end; entries.increment(error)) {
        std::string name = entries->path().filename().string();
        // For a.conf the prefix .a.conf. has 8 characters, so only names of 14 match. The
        // temporary .a.conf.old.Ab12Cd of a.conf.old begins the same way but has 18 and is kept.
        if (name.size() == prefix.size() + kRandomPart && name.starts_with(prefix)) {
            std::error_code ignored;
            std::filesystem::remove(entries->path(), ignored);
        }
    }
}

std::expected<void, PlatformError> AtomicFile::write(const std::filesystem::path& target,
                                                     std::string_view bytes, NewFileMode mode) {
    struct stat existing {};
    mode_t permissions = mode == NewFileMode::OwnerOnly ? 0600 : 0644;
    if (::stat(target.c_str(), &existing) == 0) {
        // The mask drops the file type bits. An existing 0644 file stays 0644, or becomes 0600
        // under OwnerOnly.
        permissions = existing.st_mode & 07777;
        // A file of secrets made readable to others by hand is closed again at its next write.
        if (mode == NewFileMode::OwnerOnly) permissions &= 0700;
    }
    return writeWithPermissions(target, bytes, permissions);
}

std::expected<void, PlatformError> AtomicFile::writeLike(const std::filesystem::path& target,
                                                         std::string_view bytes,
                                                         const std::filesystem::path& model) {
    struct stat modelInfo {};
    // Unlike write, there are no default permissions to fall back on: the model has to exist.
    if (::stat(model.c_str(), &modelInfo) != 0)
        return std::unexpected(errorFor(target, "права доступа как у " + model.string()));
    return writeWithPermissions(target, bytes, modelInfo.st_mode & 07777);
}

}  // namespace ferrybox
