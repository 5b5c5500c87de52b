/*
 * Wraps a DeliveryChannel and returns its answers untouched, raising the caller's flag whenever
 * one of them means that files stay behind. The flag is shared by reference, so the const methods
 * can set it too.
 */
#include "app/outcome_recording_channel.h"

#include <utility>

namespace ferrybox {

OutcomeRecordingChannel::OutcomeRecordingChannel(std::unique_ptr<DeliveryChannel> channel,
                                                 bool& failed)
    : m_channel(std::move(channel)), m_failed(failed) {}

std::expected<void, TransferError> OutcomeRecordingChannel::checkSettings() const {
    auto checked = m_channel->checkSettings();
    if (!checked) m_failed = true;
    return checked;
}

std::optional<std::string> OutcomeRecordingChannel::refusesName(
    const std::filesystem::path& file) const {
    auto why = m_channel->refusesName(file);
    if (why) m_failed = true;
    return why;
}

std::expected<bool, TransferError> OutcomeRecordingChannel::deliver(
    std::vector<std::string>& logLines, const std::vector<std::filesystem::path>& files,
    ProgressSink* progress) {
    auto delivered = m_channel->deliver(logLines, files, progress);
    // Two results count as failure: an error, and a delivery that ran but returned false. The
    // error is tested first, since reading the value of a failed result is undefined.
    if (!delivered || !*delivered) m_failed = true;
    return delivered;
}

}  // namespace ferrybox
