#pragma once

#include <memory>

#include "app/cycle_result.h"
#include "transfer/delivery_channel.h"

namespace ferrybox {

// Passes each delivery on to its channel unchanged and notes how the channel's queue fared, with
// the reason of a failure: the resident program counts failures in a row from it, and a one-shot
// run tells cron about a queue left waiting.
class PassRecordingChannel : public DeliveryChannel {
public:
    // pass must outlive the channel.
    PassRecordingChannel(std::unique_ptr<DeliveryChannel> channel, ChannelPass& pass);

    // Settings the channel cannot use fail it as surely as a refused login; a file refused for
    // its name is noted apart.
    std::expected<void, TransferError> checkSettings() const override;
    std::optional<std::string> refusesName(const std::filesystem::path& file) const override;
    std::expected<bool, TransferError> deliver(SendLog& log, const FolderFiles& files,
                                               ProgressSink* progress) override;
    // As refusesName(): a file held back leaves the channel's pass delivered.
    std::vector<FolderFiles::Name> heldBack() const override;

private:
    void failed(std::string reason) const;

    std::unique_ptr<DeliveryChannel> m_channel;
    ChannelPass& m_pass;
};

}  // namespace ferrybox
