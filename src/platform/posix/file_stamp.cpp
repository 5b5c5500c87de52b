/*
 * Takes a file's stamp through lstat, so a symbolic link is stamped itself and not followed.
 */
#include "platform/file_stamp.h"

#include <sys/stat.h>

#include "platform/posix/stat_stamp.h"

namespace ferrybox {

std::optional<FileStamp> FileStamp::of(const std::filesystem::path& file) {
    struct stat info {};
    if (::lstat(file.c_str(), &info) != 0) return std::nullopt;
    return StampOf(info);
}

}  // namespace ferrybox
