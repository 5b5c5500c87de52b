#include "app/one_shot.h"

#include <algorithm>
#include <array>

#include "app/cycle_runner.h"
#include "app/exit_status.h"
#include "platform/clock.h"
#include "platform/date_time.h"
#include "platform/path_text.h"
#include "platform/text_file.h"

namespace ferrybox {
namespace {

std::filesystem::path dayLog(const StartupState& state, const Clock& clock) {
    if (!state.dirs) return {};
    return state.dirs->logs / PathText::fromText(formatLogDate(clock.now().date) + ".txt");
}

std::vector<std::string> logLines(const std::filesystem::path& log) {
    if (log.empty()) return {};
    return TextFile::readLines(log).value_or(std::vector<std::string>{});
}

// The send log keeps its own encoding on disk; a terminal gets the lines as text.
void echoNewLines(const std::filesystem::path& log, std::size_t known, std::FILE* errors) {
    auto lines = logLines(log);
    for (std::size_t i = known; i < lines.size(); ++i) {
        std::fprintf(errors, "%s\n", lines[i].c_str());
    }
}

}  // namespace

int RunOneShot(const StartupState& state, Clock& clock, std::FILE* errors, bool verbose) {
    auto log = dayLog(state, clock);
    std::size_t known = verbose ? logLines(log).size() : 0;

    CycleRunner runner(state.programDir, clock);
    auto result = runner.run(state.settings, state.dirs);
    if (verbose) echoNewLines(log, known, errors);
    if (!result) {
        std::fprintf(errors, "ferrybox: %s\n", result.error().message.c_str());
        return ExitStatus::kFault;
    }
    // The pass went on, but its log lacks these lines: they go to the terminal or cron's mail
    // instead, as a fault, as they always did.
    if (!result->unwrittenLog.empty()) {
        std::fprintf(errors, "ferrybox: %s\n", result->unwrittenLog.c_str());
        return ExitStatus::kFault;
    }
    // Nothing new can leave the export folder until someone acts, which matters more to cron
    // than a channel that will try again.
    if (!result->stopReason.empty()) {
        std::fprintf(errors, "ferrybox: %s\n", result->stopReason.c_str());
        return ExitStatus::kPassStopped;
    }
    // A channel whose settings are unusable, or that leaves a file queued for its name, has not
    // got its queue through either; nor has a new file that no queue could take.
    bool channelFailed =
        !result->queueFailure.empty() ||
        std::ranges::any_of(std::array{result->email, result->ftp}, [](const ChannelPass& pass) {
            return pass.outcome == ChannelPass::Outcome::Failed || pass.leftAFileQueued;
        });
    return channelFailed ? ExitStatus::kChannelFailed : ExitStatus::kOk;
}

}  // namespace ferrybox
