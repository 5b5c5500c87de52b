#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <vector>

#include "transfer/send_cycle_inputs.h"
#include "transfer/transfer_error.h"

namespace ferrybox {

// One pass over the export folder: new files into the queue of each selected channel, each
// queue to its channel, delivered files into the archive, the day's send log, and the status
// text for the tray hint.
class SendCycle {
public:
    explicit SendCycle(SendCycleInputs inputs);

    // The status text; an error is a fault that ended the cycle where it arose (nothing after
    // it was done: no delivery, no archiving, no send log, no status).
    std::expected<std::string, TransferError> run();

private:
    using FileList = std::vector<std::filesystem::path>;

    bool emailSelected() const;
    bool ftpSelected() const;
    FileList selectedQueues() const;
    std::string stamp() const;
    std::expected<void, TransferError> queueNewFiles();
    FileList settledFiles(const FileList& candidates);
    bool moveIntoSingleQueue(const std::filesystem::path& file);
    bool copyIntoQueues(const std::filesystem::path& file);
    std::expected<void, TransferError> deliverQueues();
    void archive(const FileList& files);

    SendCycleInputs m_inputs;
    std::vector<std::string> m_logLines;
    std::string m_status;
};

}  // namespace ferrybox
