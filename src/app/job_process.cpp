/*
 * Runs a job in a child process of the program's own executable and turns its output lines into a
 * typed answer. The job methods build a JobRequest with request(), pass it to run() and then pick
 * out the message type that fits their job. While the child runs, progress lines go to the sink
 * and the remaining lines are kept as the candidate result. A message of the wrong type for the
 * job is reported as an unknown result.
 */
#include "app/job_process.h"

#include <string_view>
#include <utility>
#include <variant>

#include "app/job_worker.h"
#include "platform/child_process.h"
#include "platform/current_process.h"
#include "platform/path_text.h"
#include "transfer/progress_sink.h"

namespace ferrybox {
namespace {

constexpr char kUnknownResult[] = "Фоновый процесс программы вернул непонятный результат";

// A progress message goes to the sink; false for anything else, which may be the result.
bool forwardProgress(const std::optional<JobMessage>& message, ProgressSink* progress) {
    // An unreadable line is not progress, so run() records it as an unreadable result.
    if (!message) return false;
    if (const auto* file = std::get_if<FileStartedMessage>(&*message)) {
        // Without a sink the message is still consumed; returning false here would make run() take
        // progress for the result.
        if (progress)
            progress->fileStarted(file->channel, file->index, file->count,
                                  PathText::fromText(file->file));
        return true;
    }
    if (const auto* bytes = std::get_if<BytesSentMessage>(&*message)) {
        if (progress) progress->bytesSent(bytes->sentSoFar, bytes->total);
        return true;
    }
    return false;
}

// Describes an end without a result. A worker that could not read its request returns 2, for
// example, and that number appears in the text.
std::string endOf(const ChildProcess::Exit& exit) {
    if (exit.bySignal) return "прерван сигналом " + std::to_string(exit.code);
    return "завершился с кодом " + std::to_string(exit.code) + ", не вернув результата";
}

}  // namespace

JobProcess::JobProcess(std::filesystem::path executable, std::filesystem::path programDir)
    : m_executable(std::move(executable)), m_programDir(std::move(programDir)) {}

std::expected<JobMessage, AppError> JobProcess::run(const JobRequest& request,
                                                    ProgressSink* progress,
                                                    ProcessStopper* stopper) const {
    if (m_executable.empty()) {
        return std::unexpected(
            AppError{AppError::Kind::JobProcess, "Не удалось определить файл программы"});
    }
    // The last line that is no progress is the result, also when it cannot be read.
    bool resultSeen = false;
    // Together with resultSeen this keeps three cases apart: no result line, a line that could not
    // be decoded, and a usable message.
    std::optional<JobMessage> result;
    auto exit = ChildProcess::run(
        m_executable, JobWorker::kEnvironmentVariable, "1", request.encode(),
        [&](std::string_view line) {
            auto message = JobMessages::decode(line);
            if (forwardProgress(message, progress)) return;
            resultSeen = true;
            // Assigned even when decoding failed, so an unreadable later line replaces a readable
            // earlier one.
            result = std::move(message);
        },
        stopper);
    if (!exit) {
        return std::unexpected(
            AppError{AppError::Kind::JobProcess,
                     "Не удалось запустить фоновый процесс программы: " + exit.error().message});
    }
    // The exit status is looked at only when no result line came. Once a result has arrived it
    // stands, whatever status the process ended with.
    if (!resultSeen)
        return std::unexpected(
            AppError{AppError::Kind::JobProcess, "Фоновый процесс программы " + endOf(*exit)});
    if (!result) return std::unexpected(AppError{AppError::Kind::JobProcess, kUnknownResult});
    return *result;
}

JobRequest JobProcess::request(JobKind kind, const LiveSettings& settings) const {
    JobRequest request;
    request.kind = kind;
    request.programDir = m_programDir;
    request.settings = settings;
    // This runs in the resident program, so the id is that of the process an update has to wait
    // for; the worker passes it on as the update's ownPid.
    request.residentPid = CurrentProcess::id();
    return request;
}

std::expected<CycleResult, AppError> JobProcess::sendCycle(const LiveSettings& settings,
                                                           const std::optional<WorkingDirs>& dirs,
                                                           ProgressSink* progress) const {
    JobRequest cycle = request(JobKind::SendCycle, settings);
    cycle.dirs = dirs;
    auto message = run(cycle, progress);
    if (!message) return std::unexpected(message.error());
    // The message is a local that is dropped on return, so its result can be moved out instead of
    // copied.
    if (auto* done = std::get_if<CycleDoneMessage>(&*message)) return std::move(done->result);
    if (const auto* failed = std::get_if<CycleFailedMessage>(&*message)) {
        return std::unexpected(AppError{AppError::Kind::JobFailed, failed->message});
    }
    return std::unexpected(AppError{AppError::Kind::JobProcess, kUnknownResult});
}

std::expected<bool, AppError> JobProcess::checkForUpdate() const {
    // Default settings are enough, because the worker's update check reads only the program folder
    // and the resident process id.
    auto message = run(request(JobKind::UpdateCheck, LiveSettings{}), nullptr);
    if (!message) return std::unexpected(message.error());
    // False is a successful answer too: the check ran and nothing was handed over.
    if (const auto* done = std::get_if<UpdateDoneMessage>(&*message)) return done->handedOver;
    if (const auto* failed = std::get_if<UpdateFailedMessage>(&*message)) {
        return std::unexpected(AppError{AppError::Kind::JobFailed, failed->message});
    }
    return std::unexpected(AppError{AppError::Kind::JobProcess, kUnknownResult});
}

namespace {

// Connection tests have no separate error path: a process that failed or answered with another
// message type becomes a report for the error box, with no host key passed on.
ConnectionTestReport reportOf(const std::expected<JobMessage, AppError>& message) {
    if (!message) return ConnectionTestReport{message.error().message, true};
    if (const auto* done = std::get_if<TestDoneMessage>(&*message)) {
        return ConnectionTestReport{done->text, done->inErrorBox, done->offeredHostKey};
    }
    return ConnectionTestReport{kUnknownResult, true};
}

}  // namespace

ConnectionTestReport JobProcess::emailTest(const LiveSettings& settings,
                                           ProcessStopper* stopper) const {
    // No sink is given, as the worker's tests write no progress of their own; the stopper is what
    // lets the caller end the wait early.
    return reportOf(run(request(JobKind::EmailTest, settings), nullptr, stopper));
}

ConnectionTestReport JobProcess::ftpTest(const LiveSettings& settings,
                                         ProcessStopper* stopper) const {
    return reportOf(run(request(JobKind::FtpTest, settings), nullptr, stopper));
}

}  // namespace ferrybox
