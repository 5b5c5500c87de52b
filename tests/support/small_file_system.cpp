/*
 * Mounts a tmpfs of a chosen size on a folder in the constructor and detaches it in the
 * destructor. A failed mount does not throw: it leaves m_mounted false and the system's reason in
 * m_error, and the destructor then unmounts nothing.
 */
#include "support/small_file_system.h"

#include <sys/mount.h>
#include <sys/statvfs.h>

#include <cerrno>
#include <cstring>

namespace ferrybox::test {
namespace {

std::string sizeOption(std::uint64_t bytes) { return "size=" + std::to_string(bytes); }

}  // namespace

SmallFileSystem::SmallFileSystem(std::filesystem::path folder, std::uint64_t bytes)
    : m_folder(std::move(folder)) {
    std::filesystem::create_directories(m_folder);
    auto options = sizeOption(bytes) + ",mode=0755";
    if (::mount("tmpfs", m_folder.c_str(), "tmpfs", 0, options.c_str()) == 0) {
        m_mounted = true;
    } else {
        m_error = std::strerror(errno);
    }
}

SmallFileSystem::~SmallFileSystem() {
    // MNT_DETACH takes the mount out of the tree at once, even while a file on it is still open.
    if (m_mounted) ::umount2(m_folder.c_str(), MNT_DETACH);
}

std::uint64_t SmallFileSystem::freeBytes() const {
    struct statvfs info {};
    if (::statvfs(m_folder.c_str(), &info) != 0) return 0;
    // f_bavail counts blocks of f_frsize bytes: 3 free blocks of 4096 are 12288 bytes. The 0 of a
    // failed statvfs looks the same as a full disk.
    return static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
}

bool SmallFileSystem::resize(std::uint64_t bytes) {
    auto options = sizeOption(bytes);
    return ::mount("tmpfs", m_folder.c_str(), "tmpfs", MS_REMOUNT, options.c_str()) == 0;
}

}  // namespace ferrybox::test
