/*
 * Copies files through open descriptors and carries over permission bits and times. copyReplacing
 * fills a temporary file beside the target and renames it into place, while copyExclusive creates
 * the target itself and refuses an existing name. Both use copyBytes and then takeOverAttributes.
 * copyExclusive flushes its own file; copyReplacing does not, so flushFileSystemOf is there to put
 * such copies on the disk afterwards.
 */
#include "platform/file_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/posix/descriptor.h"
#include "platform/posix/posix_write.h"
#include "platform/source_file.h"

namespace ferrybox {
namespace {

PlatformError copyError(const std::filesystem::path& source, const std::filesystem::path& target,
                        int error) {
    return PlatformError{"Не удается скопировать " + source.string() + " в " + target.string() +
                         ": " + std::strerror(error)};
}

// Reads the source from the given offset but writes at the target's current position. The two
// match after a partial kernel copy, because that has advanced both by the same amount.
bool copyByReadAndWrite(int from, off_t offset, int to) {
    std::vector<char> buffer(1 << 20);
    for (;;) {
        ssize_t count = ::pread(from, buffer.data(), buffer.size(), offset);
        if (count == 0) return true;
        if (count < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (!PosixWrite::all(to, std::string_view(buffer.data(), static_cast<std::size_t>(count))))
            return false;
        offset += count;
    }
}

// The kernel copies (or shares the blocks) without passing the bytes through this process;
// where it cannot, the plain loop goes on from the offsets reached so far. The source is read
// from its start by offset, so one open file can be copied more than once.
bool copyBytes(int from, int to) {
    off_t offset = 0;
    for (;;) {
        // The call advances offset itself, and the null pointer makes it use and advance the
        // target's own position. It asks for at most 1 GiB, so a 2.5 GiB file takes at least three
        // calls and then one that returns 0.
        ssize_t count = ::copy_file_range(from, &offset, to, nullptr, std::size_t{1} << 30, 0);
        if (count > 0) continue;
        if (count == 0) return true;
        if (errno == EINTR) continue;
        // These errors are taken to mean that the kernel cannot copy between these two files.
        // Others, such as ENOSPC, would hit the plain loop too and end the copy.
        if (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP) {
            return copyByReadAndWrite(from, offset, to);
        }
        return false;
    }
}

// Gives the copy the source's permission bits and modification time, as an archive copy should.
bool takeOverAttributes(int to, const struct stat& sourceInfo) {
    // The access time comes first and the modification time second, as futimens expects. This has
    // to follow the last write, which would otherwise set the modification time anew.
    struct timespec times[2] = {sourceInfo.st_atim, sourceInfo.st_mtim};
    return ::fchmod(to, sourceInfo.st_mode & 0777) == 0 && ::futimens(to, times) == 0;
}

}  // namespace

std::expected<void, PlatformError> FileCopy::copyReplacing(const SourceFile& sourceFile,
                                                           const std::filesystem::path& target) {
    const auto& source = sourceFile.path();
    int from = static_cast<int>(sourceFile.m_handle);
    struct stat sourceInfo {};
    if (::fstat(from, &sourceInfo) != 0) return std::unexpected(copyError(source, target, errno));

    // The temporary lies in the target's directory because rename cannot cross file systems.
    std::string temporary =
        (target.parent_path() / (std::string(kTemporaryPrefix) + "XXXXXX")).string();
    Descriptor to(::mkostemp(temporary.data(), O_CLOEXEC));
    if (!to.valid()) return std::unexpected(copyError(source, target, errno));

    bool ok = copyBytes(from, to.get()) && takeOverAttributes(to.get(), sourceInfo);
    // Saved at once, since close and unlink may change errno; the value matters only when ok is
    // false.
    int error = errno;
    // A failed close counts only if nothing failed before it, so that the first error is the one
    // reported.
    if (to.close() != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && ::rename(temporary.c_str(), target.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        ::unlink(temporary.c_str());
        return std::unexpected(copyError(source, target, error));
    }
    return {};
}

std::expected<void, PlatformError> FileCopy::copyExclusive(const std::filesystem::path& source,
                                                           const std::filesystem::path& target) {
    auto opened = SourceFile::open(source);
    if (!opened) return std::unexpected(opened.error());
    int from = static_cast<int>(opened->m_handle);
    struct stat sourceInfo {};
    if (::fstat(from, &sourceInfo) != 0) return std::unexpected(copyError(source, target, errno));

    // O_EXCL makes an existing target fail here, so the unlink further down only concerns a name
    // this call created. Mode 0600 keeps the unfinished copy private until takeOverAttributes sets
    // the final bits.
    Descriptor to(::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (!to.valid()) return std::unexpected(copyError(source, target, errno));

    bool ok = copyBytes(from, to.get()) && takeOverAttributes(to.get(), sourceInfo) &&
              ::fsync(to.get()) == 0;
    int error = errno;
    if (to.close() != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        ::unlink(target.c_str());
        return std::unexpected(copyError(source, target, error));
    }
    return {};
}

std::expected<void, PlatformError> FileCopy::flushFileSystemOf(
    const std::filesystem::path& directory) {
    Descriptor folder(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // syncfs flushes the whole file system that holds the directory, so one call can serve many
    // copies. If the open failed, syncfs is skipped and errno still tells why.
    if (!folder.valid() || ::syncfs(folder.get()) != 0) {
        return std::unexpected(PlatformError{"Не удается сбросить на диск " + directory.string() +
                                             ": " + std::strerror(errno)});
    }
    return {};
}

// Matches by prefix alone, so it would also remove the temporary of a copy still under way in this
// directory. Errors are passed over: a failed listing ends the scan, a failed removal leaves that
// entry.
void FileCopy::removeLeftovers(const std::filesystem::path& directory) {
    std::error_code error;
    for (std::filesystem::directory_iterator entries(directory, error), end;
         !error && entries != end; entries.increment(error)) {
        if (entries->path().filename().string().starts_with(kTemporaryPrefix)) {
            std::error_code ignored;
            std::filesystem::remove(entries->path(), ignored);
        }
    }
}

}  // namespace ferrybox
