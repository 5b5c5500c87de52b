/*
 * Claims a name for this process by creating a mutex, and answers false when the name already
 * exists.
 */
#include "platform/named_mutex.h"

#include <windows.h>

#include "platform/windows/wide_text.h"

namespace ferrybox {

bool NamedMutex::createFirst(std::string_view name) {
    HANDLE mutex = ::CreateMutexW(nullptr, TRUE, WideText::fromUtf8(name).c_str());
    if (::GetLastError() == ERROR_ALREADY_EXISTS) {
        if (mutex) ::CloseHandle(mutex);
        return false;
    }
    // The handle stays open until the process ends, which keeps the name taken.
    return true;
}

}  // namespace ferrybox
