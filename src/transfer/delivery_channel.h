#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <vector>

#include "transfer/transfer_error.h"

namespace ferrybox {

class ProgressSink;

// One way of getting queued files to head office (e-mail or FTP). The send cycle hands it the
// whole queue of its channel and archives the queue only on true.
class DeliveryChannel {
public:
    virtual ~DeliveryChannel() = default;

    // Appends "Файл на отправку " + path for each file it sends and, on failure, the failure's
    // text to logLines. true: every file of the list was delivered. false: a failed delivery,
    // the queue stays. An error: a set-up fault that ends the whole send cycle. Touches neither
    // the list nor the files. progress may be null.
    virtual std::expected<bool, TransferError> deliver(std::vector<std::string>& logLines,
                                                       const std::vector<std::filesystem::path>& files,
                                                       ProgressSink* progress) = 0;
};

}  // namespace ferrybox
