#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "platform/platform_error.h"
#include "platform/process_stopper.h"

namespace ferrybox {

// Runs a program with one variable added to this process's environment, hands it input on its
// standard input, and passes each line of its standard output on as it comes, until it ends.
// Its standard error is this process's. A stopper given ends the child from another thread.
class ChildProcess {
public:
    struct Exit {
        bool bySignal = false;
        // The exit status, or the signal that ended it.
        int code = 0;
    };
    using LineHandler = std::function<void(std::string_view line)>;

    static std::expected<Exit, PlatformError> run(const std::filesystem::path& executable,
                                                  const std::string& variable,
                                                  const std::string& value, std::string_view input,
                                                  const LineHandler& onLine,
                                                  ProcessStopper* stopper = nullptr);
};

}  // namespace ferrybox
