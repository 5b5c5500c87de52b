#pragma once

namespace ferrybox {

// The job process's side: started by the tray program from its own executable with
// kEnvironmentVariable set, it reads one JobRequest from its standard input, does the job and
// writes its progress and result as JobMessage lines, then ends.
class JobWorker {
public:
    static constexpr char kEnvironmentVariable[] = "FERRYBOX_JOB";

    static bool requested();
    // The exit status. The request comes from input; the lines go to output, and nothing else
    // does, since the job's own messages are sent to standard error.
    static int run(int input, int output);
    static int runOnStandardStreams();
};

}  // namespace ferrybox
