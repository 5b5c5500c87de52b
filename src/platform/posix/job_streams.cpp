/*
 * Keeps a process's real standard output for data and moves whole byte strings through
 * descriptors. takeStandardOutput() gives the caller a private copy of the output and points
 * descriptor 1 at standard error, so later ordinary prints cannot mix with the data.
 */
#include "platform/job_streams.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>

#include "platform/posix/posix_write.h"

namespace ferrybox {

void JobStreams::prepare(std::string_view variable, int, int) {
    ::unsetenv(std::string(variable).c_str());
    // With the signal ignored, writing to a closed pipe fails with EPIPE, so writeAll() can return
    // false instead of the process ending.
    std::signal(SIGPIPE, SIG_IGN);
}

int JobStreams::takeStandardOutput() {
    int output = ::dup(STDOUT_FILENO);
    if (output < 0) return -1;
    if (::dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
        ::close(output);
        return -1;
    }
    return output;
}

int JobStreams::standardInput() { return STDIN_FILENO; }

std::optional<std::string> JobStreams::readAll(int input) {
    std::string text;
    char buffer[4096];
    for (;;) {
        ssize_t got = ::read(input, buffer, sizeof buffer);
        if (got == 0) return text;
        // A signal before any byte arrived is no error; other failures drop the text read so far.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return std::nullopt;
        text.append(buffer, static_cast<std::size_t>(got));
    }
}

bool JobStreams::writeAll(int output, std::string_view bytes) {
    return PosixWrite::all(output, bytes);
}

}  // namespace ferrybox
