/*
 * Does one job in the child process and reports it as lines on the output descriptor. run() reads
 * the whole request, decodes it, and resultOf() chooses the job by its kind. A send cycle writes
 * progress through the same LineWriter that later carries the result, so the result line comes
 * last. Failures of a cycle or an update check travel as messages, while a request that cannot be
 * read or decoded gives exit status 2 and no line.
 */
#include "app/job_worker.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "app/connection_tests.h"
#include "app/cycle_runner.h"
#include "app/jobs/job_message.h"
#include "app/jobs/job_request.h"
#include "platform/job_streams.h"
#include "platform/path_text.h"
#include "platform/program_folder.h"
#include "platform/system_clock.h"
#include "transfer/progress_sink.h"
#include "update/self_update.h"
#include "update/update_config.h"

namespace ferrybox {
namespace {

class LineWriter {
public:
    explicit LineWriter(int output) : m_output(output) {}
    // A tray program that has stopped listening is no reason to stop: the job still runs to its
    // end, so that no cycle stops half way.
    void write(const JobMessage& message) {
        // encode() leaves out the line end, and line breaks inside fields are escaped, so the one
        // added here is the record's only one.
        std::string line = JobMessages::encode(message) + '\n';
        JobStreams::writeAll(m_output, line);
    }

private:
    int m_output;
};

// Progress on its way to the tray program: whole percents only, so that a fast upload does not
// turn into a stream of lines.
class LineProgress final : public ProgressSink {
public:
    explicit LineProgress(LineWriter& writer) : m_writer(writer) {}

    void fileStarted(std::string_view channel, std::size_t index, std::size_t count,
                     const std::filesystem::path& file) override {
        // No real percentage is -1, so the new file's first report is written even if it equals
        // the last one of the file before, such as 100 after 100.
        m_percent = -1;
        m_writer.write(FileStartedMessage{std::string(channel), index, count, PathText::of(file)});
    }

    void bytesSent(std::uint64_t sentSoFar, std::uint64_t total) override {
        // An empty file has no percentage; the division below would be by zero.
        if (total == 0) return;
        // Rounds down: of 200 bytes, 1 sent gives 0, 2 give 1, and 3 give 1 again, which is not
        // written.
        int percent = static_cast<int>(sentSoFar * 100 / total);
        if (percent == m_percent) return;
        m_percent = percent;
        m_writer.write(BytesSentMessage{sentSoFar, total});
    }

private:
    LineWriter& m_writer;
    int m_percent = -1;
};

JobMessage sendCycle(const JobRequest& request, LineWriter& writer) {
    // Declared before the runner, which keeps a reference to the clock and so must be destroyed
    // first.
    SystemClock clock;
    CycleRunner runner(request.programDir, clock);
    LineProgress progress(writer);
    auto result = runner.run(request.settings, request.dirs, &progress);
    if (!result) return CycleFailedMessage{result.error().message};
    return CycleDoneMessage{std::move(*result)};
}

JobMessage updateCheck(const JobRequest& request) {
    SystemClock clock;
    UpdateConfig config =
        UpdateConfig::forThisBuild(request.programDir, ProgramFolder::executablePath());
    // The executable is replaced once the tray program, not this job, has ended.
    config.ownPid = request.residentPid;
    auto handedOver = SelfUpdate(std::move(config), clock).CheckForUpdate();
    if (!handedOver) return UpdateFailedMessage{handedOver.error().message};
    return UpdateDoneMessage{*handedOver};
}

JobMessage testResult(const ConnectionTestReport& report) {
    // The order differs from ConnectionTestReport, which starts with the text; both are filled by
    // position.
    return TestDoneMessage{report.inErrorBox, report.text, report.offeredHostKey};
}

JobMessage resultOf(const JobRequest& request, LineWriter& writer) {
    switch (request.kind) {
        case JobKind::SendCycle:
            return sendCycle(request, writer);
        case JobKind::UpdateCheck:
            return updateCheck(request);
        case JobKind::EmailTest:
            return testResult(ConnectionTests::email(request.settings));
        case JobKind::FtpTest:
            return testResult(ConnectionTests::ftp(request.settings));
    }
    // Getting here is undefined behaviour, so a new JobKind needs its own case above.
    std::unreachable();
}

}  // namespace

bool JobWorker::requested() {
    const char* value = std::getenv(kEnvironmentVariable);
    // A variable that is set but empty does not count as a request; JobProcess sets it to 1.
    return value != nullptr && *value != '\0';
}

int JobWorker::run(int input, int output) {
    JobStreams::prepare(kEnvironmentVariable, input, output);
    auto text = JobStreams::readAll(input);
    if (!text) {
        std::fputs("ferrybox: the job request cannot be read\n", stderr);
        return 2;
    }
    auto request = JobRequest::decode(*text);
    if (!request) {
        std::fprintf(stderr, "ferrybox: %s\n", request.error().message.c_str());
        return 2;
    }
    LineWriter writer(output);
    // The job runs to its end while the argument is evaluated, before the result is written.
    writer.write(resultOf(*request, writer));
    // Zero means that the job was carried out and answered, not that it succeeded; the message
    // tells that.
    return 0;
}

int JobWorker::runOnStandardStreams() {
    int output = JobStreams::takeStandardOutput();
    // Without an output descriptor no answer could reach the tray program, so the job is not
    // started.
    if (output < 0) return 2;
    return run(JobStreams::standardInput(), output);
}

}  // namespace ferrybox
