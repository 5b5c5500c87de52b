#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "transfer/folder_files.h"
#include "transfer/send_cycle_inputs.h"
#include "transfer/send_log.h"
#include "transfer/transfer_error.h"

namespace ferrybox {

class DeliveryChannel;
struct CollectedFiles;

// One pass over the export folder: new files into the queue of each selected channel, each
// queue to its channel, delivered files into the archive, the day's send log, and the status
// text for the tray hint.
class SendCycle {
public:
    explicit SendCycle(SendCycleInputs inputs);

    // The status text; an error is a fault that ended the cycle where it arose (nothing after
    // it was done: no delivery, no archiving, no status). The send log still gets the lines
    // written so far and the fault's text.
    std::expected<std::string, TransferError> run();

    // Why the pass could not start its work (export folder missing or refused, data.ini
    // unwritable, no channel selected while files wait); empty when it ran. Queued files may
    // still have gone.
    const std::string& stopReason() const;

private:
    bool emailSelected() const;
    bool ftpSelected() const;
    std::vector<std::filesystem::path> selectedQueues() const;
    std::string stamp() const;
    std::expected<void, TransferError> pass();
    std::optional<std::string> exportFolderRefusal() const;
    bool recordDayBeforeTaking();
    std::expected<void, TransferError> queueNewFiles();
    FolderFiles settledFiles(FolderFiles candidates);
    void stop(std::string reason);
    void logLinks(const std::vector<FolderFiles::Name>& links, const std::string& where);
    bool moveIntoSingleQueue(const std::filesystem::path& file);
    bool copyInto(const std::filesystem::path& file, const std::filesystem::path& queue);
    void noteReplacement(const std::filesystem::path& target);
    std::expected<void, TransferError> copyIntoSingleQueue(FolderFiles files);
    std::expected<void, TransferError> copyIntoBothQueues(FolderFiles files);
    // Flushes the queue's file system, then deletes the originals whose copies it holds.
    std::expected<void, TransferError> removeOriginalsOfCopies(const FolderFiles& originals,
                                                               const std::filesystem::path& queue);
    std::expected<void, TransferError> deliverQueues();
    FolderFiles deliverable(CollectedFiles queued, const DeliveryChannel& channel);
    bool settingsUsable(const DeliveryChannel& channel);
    bool deliver(DeliveryChannel& channel, const FolderFiles& files);
    void archive(const FolderFiles& files);

    SendCycleInputs m_inputs;
    SendLog m_log;
    std::string m_status;
    std::string m_stopReason;
    bool m_dayRecorded = false;
};

}  // namespace ferrybox
