#pragma once

#include <string>

namespace ferrybox {

// Facts about the running process and its machine that the program hands to others: the update
// script waits for this process to end, the job process watches the tray program, and the SMTP
// greeting names the host.
class CurrentProcess {
public:
    static int id();
    // The machine's own name as the system reports it; empty when it reports none.
    static std::string hostName();
};

}  // namespace ferrybox
