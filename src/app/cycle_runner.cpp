/*
 * Runs one send cycle for a program folder and gathers its outcome. Three gates come first, in
 * this order: the in-process flag, the working folders and the lock file; a refusal at one of them
 * returns an error before any channel is made. The channels are then wrapped in recorders, each
 * given its own part of the result, and lent to SendCycle as plain pointers. The remaining texts
 * are taken from the cycle after it has run.
 */
#include "app/cycle_runner.h"

#include <algorithm>
#include <utility>

#include "app/pass_recording_channel.h"
#include "platform/file_lock.h"
#include "platform/path_text.h"
#include "settings/settings_store.h"
#include "transfer/send_cycle.h"

namespace ferrybox {
namespace {

// Clears the flag on every way out of run, early returns and exceptions included. A copy would
// clear it a second time, possibly while a cycle is running, so copying is barred.
class RunningFlag {
public:
    explicit RunningFlag(std::atomic<bool>& flag) : m_flag(flag) {}
    RunningFlag(const RunningFlag&) = delete;
    RunningFlag& operator=(const RunningFlag&) = delete;
    ~RunningFlag() { m_flag = false; }

private:
    std::atomic<bool>& m_flag;
};

std::expected<void, TransferError> checkFolders(const std::optional<WorkingDirs>& dirs) {
    if (!dirs) {
        return std::unexpected(
            TransferError{TransferError::Kind::LocalFile,
                          "Рабочие папки не были созданы при запуске, отправка невозможна."});
    }
    for (const auto* folder : {&dirs->logs, &dirs->sents, &dirs->forEmail, &dirs->forFtp}) {
        std::error_code error;
        // With an error code is_directory does not throw, so a folder that cannot be examined is
        // reported like a missing one.
        if (folder->empty() || !std::filesystem::is_directory(*folder, error)) {
            return std::unexpected(
                TransferError{TransferError::Kind::LocalFile,
                              "Нет рабочей папки " + folder->string() + ", отправка невозможна."});
        }
    }
    return {};
}

}  // namespace

CycleRunner::CycleRunner(std::filesystem::path programDir, Clock& clock,
                         ChannelFactory makeChannels)
    : m_programDir(std::move(programDir)),
      m_clock(clock),
      m_makeChannels(std::move(makeChannels)) {}

std::chrono::milliseconds CycleRunner::settleInterval(const LiveSettings& settings) {
    // A setting of -5 gives no wait, and 900 is cut to 600 seconds.
    return std::chrono::seconds(std::clamp(settings.settleSeconds, 0, 600));
}

std::expected<CycleResult, TransferError> CycleRunner::run(LiveSettings settings,
                                                           const std::optional<WorkingDirs>& dirs,
                                                           ProgressSink* progress) {
    // Each process runs one cycle at a time; a second one from within the first would wait for
    // the lock file that the first holds, for ever.
    if (m_running.exchange(true))
        return std::unexpected(TransferError{
            TransferError::Kind::LocalFile, "Отправка уже идёт, повторный запрос не выполняется."});
    // Created only after the exchange has found the flag clear; a refused call must not reset the
    // flag of the cycle that is running.
    RunningFlag running(m_running);

    if (auto ready = checkFolders(dirs); !ready) return std::unexpected(ready.error());

    // Another process's cycle on this folder (a one-shot run beside the resident program) is
    // waited for rather than skipped: its files are not this request's files.
    auto lock =
        FileLock::acquire(m_programDir / PathText::fromText(kLockFileName), FileLock::Wait::Block);
    if (!lock)
        return std::unexpected(TransferError{TransferError::Kind::LocalFile, lock.error().message});

    DeliveryChannels channels = m_makeChannels(settings);
    CycleResult result;
    for (auto [channel, pass] :
         {std::pair{&channels.email, &result.email}, std::pair{&channels.ftp, &result.ftp}}) {
        // A channel the factory left null stays null, and its part of the result keeps NotTried.
        if (*channel) *channel = std::make_unique<PassRecordingChannel>(std::move(*channel), *pass);
    }
    SettingsStore store(m_programDir / "data.ini");
    // The channels and the store are declared before the cycle because it holds their addresses,
    // and locals are destroyed in reverse order.
    SendCycle cycle({.dirs = *dirs,
                     .exportDir = settings.exportDir,
                     .deliveryType = static_cast<DeliveryType>(settings.deliveryType),
                     .emailChannel = channels.email.get(),
                     .ftpChannel = channels.ftp.get(),
                     .settingsStore = &store,
                     .clock = m_clock,
                     .settleInterval = settleInterval(settings),
                     .progress = progress});
    auto status = cycle.run();
    // An error discards the result, with whatever was recorded in it. A pass that stopped for a
    // reason but still returned a status goes on and carries that reason in stopReason.
    if (!status) return std::unexpected(status.error());
    result.statusText = std::move(*status);
    result.stopReason = cycle.stopReason();
    result.queueFailure = cycle.queueFailure();
    result.unwrittenLog = cycle.unwrittenLog();
    return result;
}

}  // namespace ferrybox
