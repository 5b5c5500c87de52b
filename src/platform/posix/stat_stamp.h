/*
 * Builds a stamp from device, inode, size and modification time in nanoseconds: 2 s and 5 ns
 * become 2000000005.
 */
#pragma once

#include <sys/stat.h>

#include "platform/file_stamp.h"

namespace ferrybox {

inline FileStamp StampOf(const struct stat& info) {
    return FileStamp{
        static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
        static_cast<std::uint64_t>(info.st_size),
        static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec};
}

}  // namespace ferrybox
