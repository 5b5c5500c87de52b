#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/source_file.h"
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
    // written so far and the fault's text. A send log that cannot be written is no such fault:
    // see unwrittenLog().
    std::expected<std::string, TransferError> run();

    // Why the pass could not start its work (export folder missing or refused, data.ini
    // unwritable, no channel selected while files wait); empty when it ran. Queued files may
    // still have gone.
    const std::string& stopReason() const;
    // Why the send log could not be written, then the lines it lacks, one a line; empty when it
    // was written. The pass itself went on.
    const std::string& unwrittenLog() const;
    // Why a new file could not reach every selected queue and stayed in the export folder (the
    // last such reason: a full disk, no permission); empty when every file was queued.
    const std::string& queueFailure() const;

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
    // Nothing when the file cannot be taken; the log says why.
    std::optional<SourceFile> openForTaking(const FolderFiles& files, std::size_t index,
                                            const std::filesystem::path& queue);
    bool moveInto(const SourceFile& file, const std::filesystem::path& queue);
    bool copyInto(const SourceFile& file, const std::filesystem::path& queue);
    void noteNotQueued(const FolderFiles::Name& name, const std::filesystem::path& queue,
                       const std::string& reason);
    // Removes the copy a file left in one queue when it could not reach the other.
    void withdrawCopy(const std::filesystem::path& copy);
    void noteReplacement(const std::filesystem::path& target);
    std::expected<void, TransferError> copyIntoSingleQueue(FolderFiles files);
    std::expected<void, TransferError> copyIntoBothQueues(FolderFiles files);
    // Flushes the queue's file system, then deletes the originals whose copies it holds.
    std::expected<void, TransferError> removeOriginalsOfCopies(const FolderFiles& originals,
                                                               const std::filesystem::path& queue);
    std::expected<void, TransferError> deliverQueues();
    FolderFiles deliverable(CollectedFiles queued, const DeliveryChannel& channel);
    bool settingsUsable(const DeliveryChannel& channel);
    bool deliver(DeliveryChannel& channel, FolderFiles& files);
    static FolderFiles withoutHeldBack(FolderFiles delivered, const DeliveryChannel& channel);
    void archive(const FolderFiles& files);
    // Archives the files an earlier pass delivered and could not archive.
    void archiveDelivered(const std::filesystem::path& queue,
                          const std::vector<FolderFiles::Name>& waiting);
    // Moves one delivered file, queued as storedName, into the archive as name; true when it
    // is there now.
    bool archiveOne(const std::filesystem::path& queue, const FolderFiles::Name& storedName,
                    const FolderFiles::Name& name);

    SendCycleInputs m_inputs;
    SendLog m_log;
    std::string m_status;
    std::string m_stopReason;
    std::string m_queueFailure;
    std::string m_unwrittenLog;
    bool m_dayRecorded = false;
    // Names this pass put into the archive, sorted after each archiving step.
    std::vector<FolderFiles::Name> m_archivedThisPass;
};

}  // namespace ferrybox
