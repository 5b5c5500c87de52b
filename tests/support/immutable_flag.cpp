/*
 * Sets or clears a file's immutable flag by reading its flags, changing that one bit and writing
 * them back.
 */
#include "support/immutable_flag.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace ferrybox::test {

bool setImmutable(const std::filesystem::path& file, bool immutable) {
    int descriptor = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return false;
    int flags = 0;
    bool ok = ::ioctl(descriptor, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        // The other flags go back as they were read, because FS_IOC_SETFLAGS replaces the whole
        // set.
        flags = immutable ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ::ioctl(descriptor, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(descriptor);
    return ok;
}

}  // namespace ferrybox::test
