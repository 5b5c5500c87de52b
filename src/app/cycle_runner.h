#pragma once

#include <atomic>
#include <chrono>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>

#include "app/cycle_result.h"
#include "app/delivery_channels.h"
#include "settings/live_settings.h"
#include "transfer/transfer_error.h"
#include "transfer/working_dirs.h"

namespace ferrybox {

class Clock;
class ProgressSink;

// Runs send cycles for one program folder, from any thread: a request while a cycle of this
// runner is running is refused, and a cycle of another process on the same folder is waited
// for. A one-shot run and each job process make one for their pass.
class CycleRunner {
public:
    using ChannelFactory = std::function<DeliveryChannels(const LiveSettings&)>;

    // The lock file that keeps cycles of different processes apart.
    static constexpr char kLockFileName[] = ".send-cycle.lock";

    CycleRunner(std::filesystem::path programDir, Clock& clock,
                ChannelFactory makeChannels = MakeDeliveryChannels);

    // settings is the snapshot the cycle works with. Fails without running when the working
    // folders are not in place or a cycle of this runner is running.
    std::expected<CycleResult, TransferError> run(LiveSettings settings,
                                                  const std::optional<WorkingDirs>& dirs,
                                                  ProgressSink* progress = nullptr);

    // How long a new file must stay unchanged before the cycle takes it.
    static std::chrono::milliseconds settleInterval(const LiveSettings& settings);

private:
    std::filesystem::path m_programDir;
    Clock& m_clock;
    ChannelFactory m_makeChannels;
    std::atomic<bool> m_running{false};
};

}  // namespace ferrybox
