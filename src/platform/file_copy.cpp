/*
 * Reduces a copy by path to a copy from an open SourceFile; when opening fails, its error is
 * returned and target stays untouched.
 */
#include "platform/file_copy.h"

#include "platform/source_file.h"

namespace ferrybox {

std::expected<void, PlatformError> FileCopy::copyReplacing(const std::filesystem::path& source,
                                                           const std::filesystem::path& target) {
    auto opened = SourceFile::open(source);
    if (!opened) return std::unexpected(opened.error());
    return copyReplacing(*opened, target);
}

}  // namespace ferrybox
