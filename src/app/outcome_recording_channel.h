#pragma once

#include <memory>

#include "transfer/delivery_channel.h"

namespace ferrybox {

// Passes each delivery on to its channel unchanged and notes when one did not get through, so
// that a one-shot run can tell cron about a queue left waiting.
class OutcomeRecordingChannel : public DeliveryChannel {
public:
    // failed is set, never cleared; it must outlive the channel.
    OutcomeRecordingChannel(std::unique_ptr<DeliveryChannel> channel, bool& failed);

    // A channel whose settings are unusable, or that leaves a file queued for its name, has not
    // got its queue through either.
    std::expected<void, TransferError> checkSettings() const override;
    std::optional<std::string> refusesName(const std::filesystem::path& file) const override;

    std::expected<bool, TransferError> deliver(std::vector<std::string>& logLines,
                                               const std::vector<std::filesystem::path>& files,
                                               ProgressSink* progress) override;

private:
    std::unique_ptr<DeliveryChannel> m_channel;
    bool& m_failed;
};

}  // namespace ferrybox
