#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "app/app_error.h"
#include "app/connection_test_report.h"
#include "app/cycle_result.h"
#include "app/jobs/job_message.h"
#include "app/jobs/job_request.h"
#include "platform/process_stopper.h"
#include "settings/live_settings.h"
#include "transfer/working_dirs.h"

namespace ferrybox {

class ProgressSink;

// The tray program's side of its network work: each job runs in a process of this program's
// own executable (JobWorker), which loads the network libraries, does the job and ends, so the
// resident process never holds them. Calls block until the job process has ended; the progress
// arrives on the calling thread meanwhile.
class JobProcess {
public:
    JobProcess(std::filesystem::path executable, std::filesystem::path programDir);

    // A cycle or an update check that failed in the job process comes back as JobFailed with the
    // job's own message; a job process that did not start or gave no answer, as JobProcess.
    std::expected<CycleResult, AppError> sendCycle(const LiveSettings& settings,
                                                   const std::optional<WorkingDirs>& dirs,
                                                   ProgressSink* progress) const;
    // true: an update was handed over and the program must close.
    std::expected<bool, AppError> checkForUpdate() const;
    // A stopper ends the test's process when the user gives up waiting.
    ConnectionTestReport emailTest(const LiveSettings& settings,
                                   ProcessStopper* stopper = nullptr) const;
    ConnectionTestReport ftpTest(const LiveSettings& settings,
                                 ProcessStopper* stopper = nullptr) const;

    // The job's result message, or why there is none.
    std::expected<JobMessage, AppError> run(const JobRequest& request, ProgressSink* progress,
                                            ProcessStopper* stopper = nullptr) const;

private:
    JobRequest request(JobKind kind, const LiveSettings& settings) const;

    std::filesystem::path m_executable;
    std::filesystem::path m_programDir;
};

}  // namespace ferrybox
