/*
 * Tells the process id and the host name, which is empty when the system call fails.
 */
#include "platform/current_process.h"

#include <unistd.h>

namespace ferrybox {

int CurrentProcess::id() { return static_cast<int>(::getpid()); }

std::string CurrentProcess::hostName() {
    char name[256] = {};
    // The zeroed last byte is held back as a terminator.
    if (::gethostname(name, sizeof name - 1) != 0) return {};
    return name;
}

}  // namespace ferrybox
