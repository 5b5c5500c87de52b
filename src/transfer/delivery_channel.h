#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "transfer/folder_files.h"
#include "transfer/send_log.h"
#include "transfer/transfer_error.h"

namespace ferrybox {

class ProgressSink;

// One way of getting queued files to head office (e-mail or FTP). The send cycle hands it the
// whole queue of its channel and archives the queue only on true.
class DeliveryChannel {
public:
    virtual ~DeliveryChannel() = default;

    // Takes from the settings what the channel needs before it connects, without connecting. The
    // send cycle asks every channel it will use before any of them delivers, so that a channel
    // whose settings are unusable fails alone and never after the other has sent its queue.
    virtual std::expected<void, TransferError> checkSettings() const { return {}; }

    // Why this channel cannot carry a file of this name, or nothing. Such a file stays queued
    // and the rest of the queue goes without it.
    virtual std::optional<std::string> refusesName(const std::filesystem::path& /*file*/) const {
        return std::nullopt;
    }

    // Adds "Файл на отправку " + path for each file it sends and, on failure, the failure's
    // text to log. true: every file of the list was delivered. false: a failed delivery,
    // the queue stays. An error: a set-up fault that ends the whole send cycle. Touches neither
    // the list nor the files. progress may be null.
    virtual std::expected<bool, TransferError> deliver(SendLog& log, const FolderFiles& files,
                                                       ProgressSink* progress) = 0;

    // Files of the last deliver() that stay queued though it returned true: names the channel
    // found it could not carry only once it was talking to the server (it logged why). The
    // rest of that list was delivered.
    virtual std::vector<FolderFiles::Name> heldBack() const { return {}; }

    // A channel that gets its queue to the server in parts (one e-mail message at a time) names
    // each part here once the server has accepted it, before it goes on, so that those files
    // leave the queue at once: a failure or a kill later sends again only what had not been
    // accepted. The send cycle archives the parts it is told of, and on true the rest.
    using DeliveredPart = std::function<void(const FolderFiles& part)>;
    void whenPartDelivered(DeliveredPart callback) { m_partDelivered = std::move(callback); }

protected:
    void reportPartDelivered(const FolderFiles& part) const {
        if (m_partDelivered) m_partDelivered(part);
    }

private:
    DeliveredPart m_partDelivered;
};

}  // namespace ferrybox
