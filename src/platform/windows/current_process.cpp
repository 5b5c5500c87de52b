#include "platform/current_process.h"

#include <windows.h>

namespace ferrybox {

int CurrentProcess::id() { return static_cast<int>(::GetCurrentProcessId()); }

std::string CurrentProcess::hostName() {
    // The DNS host name, as gethostname() gives it elsewhere, without starting Winsock for it.
    char name[256] = {};
    DWORD size = sizeof name - 1;
    if (!::GetComputerNameExA(ComputerNameDnsHostname, name, &size)) return {};
    return std::string(name, size);
}

}  // namespace ferrybox
