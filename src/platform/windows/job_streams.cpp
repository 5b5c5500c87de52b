#include "platform/job_streams.h"

#include <fcntl.h>
#include <io.h>
#include <stdlib.h>

#include "platform/windows/wide_text.h"

namespace ferrybox {

void JobStreams::prepare(std::string_view variable) {
    ::_wputenv_s(WideText::fromUtf8(variable).c_str(), L"");
    ::_setmode(0, _O_BINARY);
    ::_setmode(1, _O_BINARY);
}

}  // namespace ferrybox
