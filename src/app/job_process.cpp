#include "app/job_process.h"

#include <unistd.h>

#include <charconv>
#include <string_view>

#include "app/job_fields.h"
#include "app/job_worker.h"
#include "platform/child_process.h"
#include "transfer/progress_sink.h"

namespace ferrybox {
namespace {

std::optional<std::uint64_t> toNumber(const std::string& text) {
    std::uint64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// A progress line goes to the sink; anything else may be the result.
bool forwardProgress(const std::vector<std::string>& fields, ProgressSink* progress) {
    if (fields[0] == "file" && fields.size() == 5) {
        auto index = toNumber(fields[2]);
        auto count = toNumber(fields[3]);
        if (progress && index && count) progress->fileStarted(fields[1], *index, *count, fields[4]);
        return true;
    }
    if (fields[0] == "bytes" && fields.size() == 3) {
        auto sent = toNumber(fields[1]);
        auto total = toNumber(fields[2]);
        if (progress && sent && total) progress->bytesSent(*sent, *total);
        return true;
    }
    return false;
}

std::string endOf(const ChildProcess::Exit& exit) {
    if (exit.bySignal) return "was ended by signal " + std::to_string(exit.code);
    return "ended with exit status " + std::to_string(exit.code) + " and no result";
}

}  // namespace

JobProcess::JobProcess(std::filesystem::path executable, std::filesystem::path programDir)
    : m_executable(std::move(executable)), m_programDir(std::move(programDir)) {}

std::expected<std::vector<std::string>, std::string> JobProcess::run(
    const JobRequest& request, ProgressSink* progress) const {
    if (m_executable.empty()) {
        return std::unexpected(std::string("The program's own file is unknown"));
    }
    std::optional<std::vector<std::string>> result;
    auto exit = ChildProcess::run(m_executable, JobWorker::kEnvironmentVariable, "1",
                                  request.encode(), [&](std::string_view line) {
                                      auto fields = JobFields::split(line);
                                      if (!forwardProgress(fields, progress)) result = fields;
                                  });
    if (!exit) return std::unexpected(exit.error().message);
    if (!result) return std::unexpected("The job process " + endOf(*exit));
    return *result;
}

JobRequest JobProcess::request(JobKind kind, const LiveSettings& settings) const {
    JobRequest request;
    request.kind = kind;
    request.programDir = m_programDir;
    request.settings = settings;
    request.residentPid = static_cast<int>(::getpid());
    return request;
}

std::expected<CycleResult, TransferError> JobProcess::sendCycle(
    const LiveSettings& settings, const std::optional<WorkingDirs>& dirs,
    ProgressSink* progress) const {
    JobRequest cycle = request(JobKind::SendCycle, settings);
    cycle.dirs = dirs;
    auto fields = run(cycle, progress);
    if (!fields) return std::unexpected(TransferError{fields.error()});
    if ((*fields)[0] == "cycle" && fields->size() == 3) {
        return CycleResult{(*fields)[1] == "1", (*fields)[2]};
    }
    if ((*fields)[0] == "cycle-error" && fields->size() == 2) {
        return std::unexpected(TransferError{(*fields)[1]});
    }
    return std::unexpected(TransferError{"The job process gave an unknown result"});
}

std::expected<bool, std::string> JobProcess::checkForUpdate() const {
    auto fields = run(request(JobKind::UpdateCheck, LiveSettings{}), nullptr);
    if (!fields) return std::unexpected(fields.error());
    if ((*fields)[0] == "update" && fields->size() == 2) return (*fields)[1] == "1";
    if ((*fields)[0] == "update-error" && fields->size() == 2) {
        return std::unexpected((*fields)[1]);
    }
    return std::unexpected(std::string("The job process gave an unknown result"));
}

namespace {

ConnectionTestReport reportOf(const std::expected<std::vector<std::string>, std::string>& fields) {
    if (!fields) return ConnectionTestReport{fields.error(), true};
    if ((*fields)[0] == "test" && fields->size() == 3) {
        return ConnectionTestReport{(*fields)[2], (*fields)[1] == "1"};
    }
    return ConnectionTestReport{"The job process gave an unknown result", true};
}

}  // namespace

ConnectionTestReport JobProcess::emailTest(const LiveSettings& settings) const {
    return reportOf(run(request(JobKind::EmailTest, settings), nullptr));
}

ConnectionTestReport JobProcess::ftpTest(const LiveSettings& settings) const {
    return reportOf(run(request(JobKind::FtpTest, settings), nullptr));
}

}  // namespace ferrybox
