#pragma once

#include <optional>
#include <string>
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
    // The descriptor the job's messages go to: a copy of standard output, which itself then
    // goes to standard error, so that nothing the job prints by the way mixes with its lines.
    // -1 when the system refuses.
    static int takeStandardOutput();
    static int standardInput();
    // Everything input holds up to its end; nothing when reading fails.
    static std::optional<std::string> readAll(int input);
    // false when the system refuses; a signal or a short write never cuts a line in two.
    static bool writeAll(int output, std::string_view bytes);
};

}  // namespace ferrybox
