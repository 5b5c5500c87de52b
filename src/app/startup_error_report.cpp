/*
 * Writes the error to the given stream first, then to the day's log if its folder exists, so the
 * message gets out even without a log.
 */
#include "app/startup_error_report.h"

#include "app/exit_status.h"
#include "app/working_dirs_setup.h"
#include "platform/date_time.h"
#include "platform/path_text.h"
#include "transfer/send_log.h"

namespace ferrybox {

int ReportUnseenStartupError(const StartupState& state, const Clock& clock, std::FILE* errors) {
    std::fprintf(errors, "ferrybox: %s\n", state.error.c_str());
    // Start-up can fail before dirs is set, for instance while loading settings; the logs path is
    // then derived from the program folder.
    auto logs = state.dirs ? state.dirs->logs : WorkingDirsIn(state.programDir).logs;
    std::error_code error;
    if (!state.programDir.empty() && std::filesystem::is_directory(logs, error)) {
        auto now = clock.now();
        SendLog log(logs / PathText::fromText(formatLogDate(now.date) + ".txt"));
        log.add("--------------------------");
        log.add(formatStamp(now.time) + " " + state.error);
        (void)log.finish();
    }
    return ExitStatus::kFault;
}

}  // namespace ferrybox
