#pragma once

#include <expected>
#include <filesystem>

#include "platform/platform_error.h"

namespace ferrybox {

class SourceFile;

class FileMove {
public:
    // Moves source to target and fails, leaving both alone, when target exists: the first file
    // of a name that reaches an archive stays there. Works across file systems by copying.
    static std::expected<void, PlatformError> moveNoReplace(const std::filesystem::path& source,
                                                            const std::filesystem::path& target);

    // Renames source over target (replacing a file of that name) when source is a regular file
    // with no other name and target lies on the same file system. Fails, touching nothing, in
    // every other case; the caller then copies instead.
    static std::expected<void, PlatformError> renameReplacing(const std::filesystem::path& source,
                                                              const std::filesystem::path& target);
    // The same for a file already open by its name: the rename goes by that name, and when what
    // then lies at target is not the open file (the name was swapped in between), it is renamed
    // back and the move fails.
    static std::expected<void, PlatformError> renameReplacing(const SourceFile& source,
                                                              const std::filesystem::path& target);
};

}  // namespace ferrybox
