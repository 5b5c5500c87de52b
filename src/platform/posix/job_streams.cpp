#include "platform/job_streams.h"

#include <csignal>
#include <cstdlib>
#include <string>

namespace ferrybox {

void JobStreams::prepare(std::string_view variable, int, int) {
    ::unsetenv(std::string(variable).c_str());
    std::signal(SIGPIPE, SIG_IGN);
}

}  // namespace ferrybox
