#pragma once

#include <expected>
#include <functional>
#include <optional>
#include <string>

#include "app/app_error.h"
#include "app/connection_test_report.h"
#include "app/cycle_result.h"
#include "platform/process_stopper.h"
#include "settings/live_settings.h"
#include "transfer/working_dirs.h"

namespace ferrybox {

class Clock;
class ProgressSink;

// The core operations the desktop program drives. All but the clock run on the worker thread
// with a snapshot of the settings; the program builds the real ones, tests put fakes in.
struct DesktopServices {
    using CycleFunction = std::function<std::expected<CycleResult, AppError>(
        const LiveSettings&, const std::optional<WorkingDirs>&, ProgressSink*)>;
    // The stopper ends the test when the user cancels it.
    using TestFunction = std::function<ConnectionTestReport(const LiveSettings&, ProcessStopper&)>;

    Clock* clock = nullptr;
    CycleFunction sendCycle;
    // true: an update was handed over and the program must close.
    std::function<std::expected<bool, AppError>()> checkForUpdate;
    TestFunction emailTest;
    TestFunction ftpTest;
};

}  // namespace ferrybox
