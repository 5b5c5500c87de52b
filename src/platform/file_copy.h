#pragma once

#include <expected>
#include <filesystem>
#include <string_view>

#include "platform/platform_error.h"

namespace ferrybox {

class SourceFile;

// Copies that a reader of the target folder never sees half-made.
class FileCopy {
public:
    // Names of copies in progress start with this prefix: a dot, so that no listing that takes
    // files by their first letter ever picks one up.
    static constexpr std::string_view kTemporaryPrefix = ".ferrybox-copy-";

    // Copies source under a temporary name beside target and renames it over target, replacing
    // a file of that name. The copy keeps the source's permission bits and modification time.
    // It is not flushed to disk: call flushFileSystemOf() for a batch of copies.
    static std::expected<void, PlatformError> copyReplacing(const std::filesystem::path& source,
                                                            const std::filesystem::path& target);
    // The same from a file already open: what is copied is that file, whatever its name names
    // by now. The same open file can be copied more than once.
    static std::expected<void, PlatformError> copyReplacing(const SourceFile& source,
                                                            const std::filesystem::path& target);

    // Copies source to target, failing when target exists; a failed copy leaves no target. The
    // source is opened as a SourceFile: a link or a pipe in its place is refused.
    static std::expected<void, PlatformError> copyExclusive(const std::filesystem::path& source,
                                                            const std::filesystem::path& target);

    // Brings everything written to the file system that holds directory to the disk, so that a
    // batch of copies survives a power cut before their originals are deleted.
    static std::expected<void, PlatformError> flushFileSystemOf(
        const std::filesystem::path& directory);

    // Removes copies that a crashed run left behind in directory.
    static void removeLeftovers(const std::filesystem::path& directory);
};

}  // namespace ferrybox
