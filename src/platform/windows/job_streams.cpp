/*
 * Prepares a job's standard streams for binary data and moves whole messages over them.
 * takeStandardOutput() keeps the real output for the caller and points stdout at stderr, so later
 * prints cannot mix with the data.
 */
#include "platform/job_streams.h"

#include <fcntl.h>
#include <io.h>
#include <stdlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "platform/windows/crt_write.h"
#include "platform/windows/wide_text.h"

namespace ferrybox {

// An empty value removes the variable, so processes started later do not inherit it.
void JobStreams::prepare(std::string_view variable, int input, int output) {
    ::_wputenv_s(WideText::fromUtf8(variable).c_str(), L"");
    // A copy of a descriptor keeps the text mode of the one it was made from.
    ::_setmode(input, _O_BINARY);
    ::_setmode(output, _O_BINARY);
}

int JobStreams::takeStandardOutput() {
    int output = ::_dup(_fileno(stdout));
    if (output < 0) return -1;
    if (::_dup2(_fileno(stderr), _fileno(stdout)) < 0) {
        ::_close(output);
        return -1;
    }
    return output;
}

int JobStreams::standardInput() { return _fileno(stdin); }

std::optional<std::string> JobStreams::readAll(int input) {
    std::string text;
    char buffer[4096];
    for (;;) {
        int got = ::_read(input, buffer, sizeof buffer);
        // Zero is the end of the input; a read error instead discards what was read so far.
        if (got == 0) return text;
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return std::nullopt;
        text.append(buffer, static_cast<std::size_t>(got));
    }
}

bool JobStreams::writeAll(int output, std::string_view bytes) {
    return CrtWrite::all(output, bytes);
}

}  // namespace ferrybox
