#include "transfer/send_cycle.h"

#include <utility>

#include "platform/atomic_file.h"
#include "platform/clock.h"
#include "platform/file_copy.h"
#include "platform/file_move.h"
#include "platform/file_stamp.h"
#include "platform/text_file.h"
#include "settings/settings_store.h"
#include "transfer/collect_files.h"
#include "transfer/delivery_channel.h"
#include "transfer/display_path.h"

namespace ferrybox {

SendCycle::SendCycle(SendCycleInputs inputs) : m_inputs(std::move(inputs)) {}

bool SendCycle::emailSelected() const {
    return m_inputs.deliveryType == 0 || m_inputs.deliveryType == 2;
}

bool SendCycle::ftpSelected() const {
    return m_inputs.deliveryType == 1 || m_inputs.deliveryType == 2;
}

SendCycle::FileList SendCycle::selectedQueues() const {
    FileList queues;
    if (ftpSelected()) queues.push_back(m_inputs.dirs.forFtp);
    if (emailSelected()) queues.push_back(m_inputs.dirs.forEmail);
    return queues;
}

std::string SendCycle::stamp() const { return formatStamp(m_inputs.clock.now().time); }

std::expected<std::string, TransferError> SendCycle::run() {
    // A cycle that runs past midnight still writes into the log of the day it started.
    auto logPath = m_inputs.dirs.logs / (formatLogDate(m_inputs.clock.now().date) + ".txt");
    auto existingLines = TextFile::readLines(logPath);
    if (!existingLines) return std::unexpected(TransferError{existingLines.error().message});
    m_logLines = std::move(*existingLines);

    m_logLines.emplace_back("--------------------------");
    m_status = stamp() + " Отправка файлов.";
    m_logLines.push_back(m_status);

    std::error_code error;
    if (std::filesystem::is_directory(m_inputs.exportDir, error)) {
        if (auto queued = queueNewFiles(); !queued) return std::unexpected(queued.error());
        if (auto delivered = deliverQueues(); !delivered) return std::unexpected(delivered.error());
        m_logLines.push_back(stamp() + " Отправка файлов завершена.");
    } else {
        // The queues wait for a cycle that finds the export folder again.
        std::string missing = "Директория " + m_inputs.exportDir + " не существует!";
        m_logLines.push_back(missing);
        m_status = stamp() + missing;
    }

    // Cycles never overlap, so a temporary log beside this one was left by a killed run.
    AtomicFile::removeLeftovers(logPath);
    if (auto written = TextFile::writeLines(logPath, m_logLines); !written) {
        return std::unexpected(TransferError{written.error().message});
    }
    return m_status;
}

std::expected<void, TransferError> SendCycle::queueNewFiles() {
    // Only cycles write into the queues and cycles never overlap, so a copy under a temporary
    // name found here was left by a run that crashed.
    FileCopy::removeLeftovers(m_inputs.dirs.forEmail);
    FileCopy::removeLeftovers(m_inputs.dirs.forFtp);

    FileList candidates;
    CollectFiles(m_inputs.exportDir, candidates);
    // With no channel selected no queue would take a copy, and a file leaves the export folder
    // only once every selected queue holds one.
    if (!candidates.empty() && selectedQueues().empty()) return {};

    FileList newFiles = settledFiles(candidates);
    if (newFiles.empty()) {
        m_logLines.emplace_back("Новые файлы на отправку отсутствуют.");
        m_status = stamp() + " Файлы на отправку отсутствуют.";
        return {};
    }

    FileList copied;
    for (const auto& file : newFiles) {
        if (moveIntoSingleQueue(file)) continue;
        if (copyIntoQueues(file)) copied.push_back(file);
    }
    if (copied.empty()) return {};
    // The originals go only once their copies are on the disk, so that a power cut cannot take
    // both.
    for (const auto& queue : selectedQueues()) {
        if (auto flushed = FileCopy::flushFileSystemOf(queue); !flushed) {
            return std::unexpected(TransferError{flushed.error().message});
        }
    }
    // A file that cannot be deleted (held open, read-only folder) stays and is new again at the
    // next cycle.
    for (const auto& file : copied) {
        std::error_code ignored;
        std::filesystem::remove(file, ignored);
    }
    return {};
}

bool SendCycle::moveIntoSingleQueue(const std::filesystem::path& file) {
    // With one queue selected and both folders on one disk, a rename is the copy and the delete
    // in one step that a crash cannot split, and it needs no flush. Where it cannot be done the
    // file is copied instead.
    auto queues = selectedQueues();
    return queues.size() == 1 &&
           FileMove::renameReplacing(file, queues.front() / file.filename()).has_value();
}

SendCycle::FileList SendCycle::settledFiles(const FileList& candidates) {
    if (candidates.empty() || m_inputs.settleInterval.count() <= 0) return candidates;

    // The accounting program may still be writing a file; once deleted here, its later writes
    // would be lost. A file must keep its size and time over one wait for the whole batch.
    std::vector<std::optional<FileStamp>> before;
    before.reserve(candidates.size());
    for (const auto& file : candidates) before.push_back(FileStamp::of(file));
    m_inputs.clock.sleepFor(m_inputs.settleInterval);

    FileList settled;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        auto after = FileStamp::of(candidates[i]);
        if (after == before[i]) {
            settled.push_back(candidates[i]);
        } else if (after) {
            m_logLines.push_back("Файл " + DisplayPath(candidates[i].filename()) +
                                 " еще записывается, будет отправлен позже.");
        }
    }
    return settled;
}

bool SendCycle::copyIntoQueues(const std::filesystem::path& file) {
    auto name = file.filename();
    bool complete = true;
    if (ftpSelected()) {
        auto target = m_inputs.dirs.forFtp / name;
        if (!FileCopy::copyReplacing(file, target)) {
            m_status = stamp() + " Не удалость переместить файл " + DisplayPath(target);
            complete = false;
        }
    }
    if (emailSelected()) {
        auto target = m_inputs.dirs.forEmail / name;
        if (!FileCopy::copyReplacing(file, target)) {
            m_status += "\n" + stamp() + " Не удалость переместить файл " + DisplayPath(target);
            complete = false;
        }
    }
    // When one of two copies failed the file stays: the next cycle copies it again, and the
    // queue that has it already just gets it replaced.
    return complete;
}

std::expected<void, TransferError> SendCycle::deliverQueues() {
    FileList emailFiles;
    FileList ftpFiles;
    CollectFiles(m_inputs.dirs.forEmail, emailFiles);
    CollectFiles(m_inputs.dirs.forFtp, ftpFiles);
    if (emailFiles.empty() && ftpFiles.empty()) return {};

    if (!emailFiles.empty()) m_logLines.emplace_back("Есть файлы на доотправку на Email.");
    if (!ftpFiles.empty()) m_logLines.emplace_back("Есть файлы на доотправку на FTP.");
    if (m_inputs.settingsStore) {
        auto recorded = m_inputs.settingsStore->recordSendDate(m_inputs.clock.now().date);
        if (!recorded) return std::unexpected(TransferError{recorded.error().message});
    }

    // A channel that this program cannot use yet is not called: its queue waits, and neither
    // the status nor the log speaks of an attempt.
    bool emailDelivered = false;
    if (emailSelected() && !emailFiles.empty() && m_inputs.emailChannel) {
        auto delivered = m_inputs.emailChannel->deliver(m_logLines, emailFiles, m_inputs.progress);
        if (!delivered) return std::unexpected(delivered.error());
        emailDelivered = *delivered;
        if (!emailDelivered) m_status = stamp() + " Не удачная попытка отправки на Email.";
    }
    bool ftpDelivered = false;
    if (ftpSelected() && !ftpFiles.empty() && m_inputs.ftpChannel) {
        auto delivered = m_inputs.ftpChannel->deliver(m_logLines, ftpFiles, m_inputs.progress);
        if (!delivered) return std::unexpected(delivered.error());
        ftpDelivered = *delivered;
        if (!ftpDelivered) m_status += "\n" + stamp() + " Не удачная попытка выгрузки на FTP.";
    }

    if (ftpDelivered) {
        archive(ftpFiles);
        m_status += "\n" + stamp() + " Отправка файлов на FTP завершена.";
    }
    if (emailDelivered) {
        archive(emailFiles);
        m_status += "\n" + stamp() + " Отправка файлов на Email завершена.";
    }
    return {};
}

void SendCycle::archive(const FileList& files) {
    const auto& sents = m_inputs.dirs.sents;
    for (const auto& file : files) {
        auto name = file.filename();
        // The first file of a name stays in the archive; a later one is dropped from its queue.
        if (!FileMove::moveNoReplace(file, sents / name)) {
            m_logLines.push_back("Не удалось переместить файл " + DisplayPath(name) + " в " +
                                 DisplayPath(sents));
            std::error_code ignored;
            std::filesystem::remove(file, ignored);
        }
    }
}

}  // namespace ferrybox
