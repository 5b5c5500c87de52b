#pragma once

#include <string_view>

namespace ferrybox {

// What a job process sets up before it talks to the tray program over its standard streams.
class JobStreams {
public:
    // Removes variable from this process's environment, so that whatever the job starts (an
    // update's restart among them) is no job process itself. A tray program that went away must
    // not end a running cycle through a broken pipe; on Windows the streams carry bytes, not
    // text with CR LF: input and output are the descriptors the job reads its request from and
    // writes its messages to, whichever they are.
    static void prepare(std::string_view variable, int input, int output);
};

}  // namespace ferrybox
