#pragma once

#include <string_view>

namespace ferrybox {

// The single-instance mutex of Windows, by name, so that every build of the program (and any
// earlier one still running) sees the same one.
class NamedMutex {
public:
    // CreateMutexW with initial ownership: false only when the mutex existed already. A failure
    // to create it counts as first. The handle of a first instance stays open for the rest of
    // the process; the system releases the mutex when the process ends.
    static bool createFirst(std::string_view name);
};

}  // namespace ferrybox
