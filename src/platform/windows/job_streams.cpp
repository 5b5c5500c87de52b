#include "platform/job_streams.h"

#include <fcntl.h>
#include <io.h>
#include <stdlib.h>

#include "platform/windows/wide_text.h"

namespace ferrybox {

void JobStreams::prepare(std::string_view variable, int input, int output) {
    ::_wputenv_s(WideText::fromUtf8(variable).c_str(), L"");
    // A copy of a descriptor keeps the text mode of the one it was made from.
    ::_setmode(input, _O_BINARY);
    ::_setmode(output, _O_BINARY);
}

}  // namespace ferrybox
