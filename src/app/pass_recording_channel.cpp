#include "app/pass_recording_channel.h"

#include <utility>

namespace ferrybox {

PassRecordingChannel::PassRecordingChannel(std::unique_ptr<DeliveryChannel> channel,
                                           ChannelPass& pass)
    : m_channel(std::move(channel)), m_pass(pass) {
    // Parts the channel reports delivered go on to whoever listens to this one.
    m_channel->whenPartDelivered([this](const FolderFiles& part) { reportPartDelivered(part); });
}

void PassRecordingChannel::failed(std::string reason) const {
    m_pass.outcome = ChannelPass::Outcome::Failed;
    m_pass.reason = std::move(reason);
}

std::expected<void, TransferError> PassRecordingChannel::checkSettings() const {
    auto checked = m_channel->checkSettings();
    if (!checked) failed(checked.error().message);
    return checked;
}

std::optional<std::string> PassRecordingChannel::refusesName(
    const std::filesystem::path& file) const {
    // One file that cannot go is no failure of the channel: the rest of its queue still goes.
    auto why = m_channel->refusesName(file);
    if (why) m_pass.leftAFileQueued = true;
    return why;
}

std::expected<bool, TransferError> PassRecordingChannel::deliver(SendLog& log,
                                                                 const FolderFiles& files,
                                                                 ProgressSink* progress) {
    std::size_t linesBefore = log.count();
    auto delivered = m_channel->deliver(log, files, progress);
    if (!delivered) {
        failed(delivered.error().message);
    } else if (*delivered) {
        m_pass.outcome = ChannelPass::Outcome::Delivered;
        m_pass.reason.clear();
        if (!m_channel->heldBack().empty()) m_pass.leftAFileQueued = true;
    } else {
        // A failed delivery ends its lines with the failure's text.
        failed(log.count() > linesBefore ? log.last() : std::string());
    }
    return delivered;
}

std::vector<FolderFiles::Name> PassRecordingChannel::heldBack() const {
    return m_channel->heldBack();
}

}  // namespace ferrybox
