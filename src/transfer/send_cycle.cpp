#include "transfer/send_cycle.h"

#include <algorithm>
#include <utility>

#include "platform/atomic_file.h"
#include "platform/clock.h"
#include "platform/file_copy.h"
#include "platform/file_move.h"
#include "platform/file_read_check.h"
#include "platform/file_stamp.h"
#include "settings/settings_store.h"
#include "transfer/collect_files.h"
#include "transfer/delivery_channel.h"
#include "transfer/display_path.h"

namespace ferrybox {
namespace {

// inner is outer itself or lies somewhere below it; both are canonical paths.
bool liesWithin(const std::filesystem::path& inner, const std::filesystem::path& outer) {
    auto [outerEnd, innerEnd] =
        std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
    return outerEnd == outer.end();
}

bool isQueued(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

}  // namespace

SendCycle::SendCycle(SendCycleInputs inputs) : m_inputs(std::move(inputs)) {}

bool SendCycle::emailSelected() const {
    return m_inputs.deliveryType == 0 || m_inputs.deliveryType == 2;
}

bool SendCycle::ftpSelected() const {
    return m_inputs.deliveryType == 1 || m_inputs.deliveryType == 2;
}

std::vector<std::filesystem::path> SendCycle::selectedQueues() const {
    std::vector<std::filesystem::path> queues;
    if (ftpSelected()) queues.push_back(m_inputs.dirs.forFtp);
    if (emailSelected()) queues.push_back(m_inputs.dirs.forEmail);
    return queues;
}

const std::string& SendCycle::stopReason() const { return m_stopReason; }

void SendCycle::stop(std::string reason) {
    m_log.add(reason);
    m_stopReason = std::move(reason);
}

std::string SendCycle::stamp() const { return formatStamp(m_inputs.clock.now().time); }

std::expected<std::string, TransferError> SendCycle::run() {
    // A cycle that runs past midnight still writes into the log of the day it started.
    auto logPath = m_inputs.dirs.logs / (formatLogDate(m_inputs.clock.now().date) + ".txt");
    // Earlier versions rewrote the log through a temporary file; one left by a killed run goes.
    AtomicFile::removeLeftovers(logPath);
    m_log = SendLog(logPath);

    m_log.add("--------------------------");
    m_status = stamp() + " Отправка файлов.";
    m_log.add(m_status);

    auto passed = pass();
    // A pass that ends in a fault leaves the lines it has, and the fault, in the log.
    if (!passed) m_log.add(passed.error().message);

    auto written = m_log.finish();
    if (!passed) return std::unexpected(passed.error());
    if (!written) return std::unexpected(TransferError{written.error().message});
    return m_status;
}

std::expected<void, TransferError> SendCycle::pass() {
    std::error_code error;
    if (!std::filesystem::is_directory(m_inputs.exportDir, error)) {
        // The queues wait for a cycle that finds the export folder again.
        std::string missing = "Директория " + m_inputs.exportDir + " не существует!";
        m_status = stamp() + missing;
        stop(std::move(missing));
        return {};
    }
    if (auto queued = queueNewFiles(); !queued) return queued;
    if (auto delivered = deliverQueues(); !delivered) return delivered;
    m_log.add(stamp() + " Отправка файлов завершена.");
    return {};
}

std::optional<std::string> SendCycle::exportFolderRefusal() const {
    std::error_code error;
    auto exportDir = std::filesystem::canonical(m_inputs.exportDir, error);
    if (error) return std::nullopt;
    // The working folders lie directly in the program folder.
    const auto& dirs = m_inputs.dirs;
    auto programDir = std::filesystem::weakly_canonical(dirs.logs.parent_path(), error);
    if (error) return std::nullopt;
    std::string shown = "Директория " + DisplayPath(m_inputs.exportDir);
    // Taking files from there would send the program itself, an update download, the archive
    // again at every pass, or a queue into itself. A folder of the user's own that happens to lie
    // in the program folder is no such place.
    bool programsOwn = exportDir == programDir;
    for (const auto& folder :
         {dirs.logs, dirs.sents, dirs.forEmail, dirs.forFtp, dirs.logs.parent_path() / "Temp"}) {
        auto own = std::filesystem::weakly_canonical(folder, error);
        if (!error && liesWithin(exportDir, own)) programsOwn = true;
    }
    if (programsOwn) {
        return shown +
               " является папкой программы или одной из ее рабочих папок: файлы из нее не "
               "берутся.";
    }
    if (liesWithin(programDir, exportDir)) {
        return shown + " содержит папку программы: файлы из нее не берутся.";
    }
    return std::nullopt;
}

bool SendCycle::recordDayBeforeTaking() {
    if (!m_inputs.settingsStore) return true;
    // Files taken now could not be finished: the pass would stop at the record of the day. The
    // record the taken files will call for is written now, which proves it can be, and the
    // delivery does not write the same file again (each write waits for the disk twice).
    auto recorded = m_inputs.settingsStore->recordSendDate(m_inputs.clock.now().date);
    if (recorded) {
        m_dayRecorded = true;
        return true;
    }
    stop("Новые файлы не берутся: не удается записать дату отправки (" +
         DisplayPath(recorded.error().message) + ").");
    return false;
}

void SendCycle::logLinks(const std::vector<FolderFiles::Name>& links, const std::string& where) {
    for (const auto& link : links) {
        m_log.add("Файл " + DisplayPath(link) +
                  " является символической ссылкой и не берется, он остается " + where + ".");
    }
}

std::expected<void, TransferError> SendCycle::queueNewFiles() {
    // Only cycles write into the queues and cycles never overlap, so a copy under a temporary
    // name found here was left by a run that crashed.
    FileCopy::removeLeftovers(m_inputs.dirs.forEmail);
    FileCopy::removeLeftovers(m_inputs.dirs.forFtp);

    if (auto refusal = exportFolderRefusal()) {
        m_status = stamp() + " " + *refusal;
        stop(std::move(*refusal));
        return {};
    }

    auto found = CollectFiles(m_inputs.exportDir);
    // A link would send whatever it points at, from anywhere on this machine.
    logLinks(found.links, "в папке выгрузки");
    // With no channel selected no queue would take a copy, and a file leaves the export folder
    // only once every selected queue holds one.
    if (!found.files.empty() && selectedQueues().empty()) {
        stop("Способ отправки не выбран (TipUpload=" + std::to_string(m_inputs.deliveryType) +
             "): новые файлы остаются в папке выгрузки.");
        return {};
    }

    FolderFiles newFiles = settledFiles(std::move(found.files));
    if (newFiles.empty()) {
        m_log.add("Новые файлы на отправку отсутствуют.");
        m_status = stamp() + " Файлы на отправку отсутствуют.";
        return {};
    }
    if (!recordDayBeforeTaking()) return {};
    if (selectedQueues().size() == 2) return copyIntoBothQueues(std::move(newFiles));
    return copyIntoSingleQueue(std::move(newFiles));
}

std::expected<void, TransferError> SendCycle::copyIntoSingleQueue(FolderFiles files) {
    const auto queue = selectedQueues().front();
    // What stays in the list is what was copied rather than moved: a list of its own would
    // cost as much again for a queue of ten thousand files.
    std::erase_if(files.names, [&](const FolderFiles::Name& name) {
        auto file = files.pathOf(name);
        return moveIntoSingleQueue(file) || !copyInto(file, queue);
    });
    return removeOriginalsOfCopies(files, queue);
}

std::expected<void, TransferError> SendCycle::removeOriginalsOfCopies(
    const FolderFiles& originals, const std::filesystem::path& queue) {
    if (originals.empty()) return {};
    // The originals go only once their copies are on the disk, so that a power cut cannot take
    // both.
    if (auto flushed = FileCopy::flushFileSystemOf(queue); !flushed) {
        return std::unexpected(TransferError{flushed.error().message});
    }
    // A file that cannot be deleted (held open, read-only folder) stays and is new again at the
    // next cycle.
    for (const auto& name : originals.names) {
        std::error_code ignored;
        std::filesystem::remove(originals.pathOf(name), ignored);
    }
    return {};
}

bool SendCycle::moveIntoSingleQueue(const std::filesystem::path& file) {
    // With both folders on one disk, a rename is the copy and the delete in one step that a
    // crash cannot split, and it needs no flush. Where it cannot be done the file is copied
    // instead. A rename reads nothing, so a file that a copy could not read is not moved either.
    auto target = selectedQueues().front() / file.filename();
    if (!FileReadCheck::regularAndReadable(file)) return false;
    bool wasQueued = isQueued(target);
    if (!FileMove::renameReplacing(file, target)) return false;
    if (wasQueued) noteReplacement(target);
    return true;
}

bool SendCycle::copyInto(const std::filesystem::path& file, const std::filesystem::path& queue) {
    auto target = queue / file.filename();
    bool wasQueued = isQueued(target);
    auto copied = FileCopy::copyReplacing(file, target);
    if (copied) {
        if (wasQueued) noteReplacement(target);
        return true;
    }
    std::string entry = stamp() + " Не удалость переместить файл " + DisplayPath(target);
    if (queue == m_inputs.dirs.forFtp) {
        m_status = entry;
    } else {
        m_status += "\n" + entry;
    }
    m_log.add("Не удалось поместить файл " + DisplayPath(file.filename()) + " в " +
              DisplayPath(queue) +
              ", он остается в папке выгрузки: " + DisplayPath(copied.error().message));
    return false;
}

void SendCycle::noteReplacement(const std::filesystem::path& target) {
    m_log.add("Файл " + DisplayPath(target.filename()) + " в " + DisplayPath(target.parent_path()) +
              " заменен новым файлом с тем же именем, прежний не был отправлен.");
}

std::expected<void, TransferError> SendCycle::copyIntoBothQueues(FolderFiles files) {
    // One copy and one rename instead of two copies and a delete: the FTP queue gets a copy, and
    // once the copies are on the disk the original itself moves into the e-mail queue. No file
    // leaves the export folder before a complete copy of it is on the disk. The list is narrowed
    // in place at each step rather than copied.
    std::erase_if(files.names, [&](const FolderFiles::Name& name) {
        return !copyInto(files.pathOf(name), m_inputs.dirs.forFtp);
    });
    if (files.empty()) return {};
    if (auto flushed = FileCopy::flushFileSystemOf(m_inputs.dirs.forFtp); !flushed) {
        return std::unexpected(TransferError{flushed.error().message});
    }

    // Where the original cannot be renamed (another file system, a second name), it is copied
    // and deleted as with one queue.
    std::erase_if(files.names, [&](const FolderFiles::Name& name) {
        auto file = files.pathOf(name);
        auto target = m_inputs.dirs.forEmail / name;
        bool wasQueued = isQueued(target);
        if (FileMove::renameReplacing(file, target)) {
            if (wasQueued) noteReplacement(target);
            return true;
        }
        return !copyInto(file, m_inputs.dirs.forEmail);
    });
    return removeOriginalsOfCopies(files, m_inputs.dirs.forEmail);
}

FolderFiles SendCycle::settledFiles(FolderFiles candidates) {
    if (candidates.empty() || m_inputs.settleInterval.count() <= 0) return candidates;

    // The accounting program may still be writing a file; once deleted here, its later writes
    // would be lost. A file must keep its size and time over one wait for the whole batch.
    std::vector<std::optional<FileStamp>> before;
    before.reserve(candidates.size());
    for (const auto& name : candidates.names)
        before.push_back(FileStamp::of(candidates.pathOf(name)));
    m_inputs.clock.sleepFor(m_inputs.settleInterval);

    FolderFiles settled{candidates.folder, {}};
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        auto after = FileStamp::of(candidates.pathAt(i));
        if (after == before[i]) {
            settled.names.push_back(std::move(candidates.names[i]));
        } else if (after) {
            m_log.add("Файл " + DisplayPath(candidates.names[i]) +
                      " еще записывается, будет отправлен позже.");
        }
    }
    return settled;
}

std::expected<void, TransferError> SendCycle::deliverQueues() {
    auto emailQueued = CollectFiles(m_inputs.dirs.forEmail);
    auto ftpQueued = CollectFiles(m_inputs.dirs.forFtp);
    if (emailQueued.files.empty() && ftpQueued.files.empty()) return {};

    if (!emailQueued.files.empty()) m_log.add("Есть файлы на доотправку на Email.");
    if (!ftpQueued.files.empty()) m_log.add("Есть файлы на доотправку на FTP.");
    if (m_inputs.settingsStore && !m_dayRecorded) {
        auto recorded = m_inputs.settingsStore->recordSendDate(m_inputs.clock.now().date);
        if (!recorded) {
            m_log.add("Не удалось записать дату отправки: " +
                      DisplayPath(recorded.error().message));
        }
    }

    // A channel that this program cannot use yet is not called: its queue waits, and neither
    // the status nor the log speaks of an attempt.
    DeliveryChannel* email =
        emailSelected() && !emailQueued.files.empty() ? m_inputs.emailChannel : nullptr;
    DeliveryChannel* ftp =
        ftpSelected() && !ftpQueued.files.empty() ? m_inputs.ftpChannel : nullptr;
    // Both are checked before either delivers: a fault found after the e-mail went out would
    // leave its queue unarchived, and the same message would go again at every pass.
    bool emailUsable = email && settingsUsable(*email);
    bool ftpUsable = ftp && settingsUsable(*ftp);

    FolderFiles emailFiles;
    bool emailDelivered = false;
    if (email) {
        if (emailUsable) emailFiles = deliverable(std::move(emailQueued), *email);
        emailDelivered = !emailFiles.empty() && deliver(*email, emailFiles);
        if (!emailDelivered && (!emailUsable || !emailFiles.empty())) {
            m_status = stamp() + " Не удачная попытка отправки на Email.";
        }
    }
    FolderFiles ftpFiles;
    bool ftpDelivered = false;
    if (ftp) {
        if (ftpUsable) ftpFiles = deliverable(std::move(ftpQueued), *ftp);
        ftpDelivered = !ftpFiles.empty() && deliver(*ftp, ftpFiles);
        if (!ftpDelivered && (!ftpUsable || !ftpFiles.empty())) {
            m_status += "\n" + stamp() + " Не удачная попытка выгрузки на FTP.";
        }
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

bool SendCycle::settingsUsable(const DeliveryChannel& channel) {
    auto checked = channel.checkSettings();
    if (!checked) m_log.add(checked.error().message);
    return checked.has_value();
}

FolderFiles SendCycle::deliverable(CollectedFiles queued, const DeliveryChannel& channel) {
    // One file that cannot go never holds back the rest of its queue; it stays queued and is
    // named in the log at every pass.
    for (const auto& link : queued.links) {
        m_log.add("Файл " + DisplayPath(queued.files.pathOf(link)) +
                  " является символической ссылкой и не отправляется.");
    }
    std::erase_if(queued.files.names, [&](const FolderFiles::Name& name) {
        auto file = queued.files.pathOf(name);
        if (auto why = channel.refusesName(file)) {
            m_log.add(*why);
            return true;
        }
        if (auto readable = FileReadCheck::regularAndReadable(file); !readable) {
            m_log.add("Файл " + DisplayPath(file) + " не удается прочитать (" +
                      readable.error().message + "), он остается в очереди.");
            return true;
        }
        return false;
    });
    return std::move(queued.files);
}

bool SendCycle::deliver(DeliveryChannel& channel, const FolderFiles& files) {
    auto delivered = channel.deliver(m_log, files, m_inputs.progress);
    // A set-up fault that the check did not foresee fails this channel alone.
    if (!delivered) m_log.add(delivered.error().message);
    return delivered.value_or(false);
}

void SendCycle::archive(const FolderFiles& files) {
    const auto& sents = m_inputs.dirs.sents;
    for (const auto& name : files.names) {
        auto file = files.pathOf(name);
        // The first file of a name stays in the archive; a later one is dropped from its queue.
        if (!FileMove::moveNoReplace(file, sents / name)) {
            m_log.add("Не удалось переместить файл " + DisplayPath(name) + " в " +
                      DisplayPath(sents));
            std::error_code ignored;
            std::filesystem::remove(file, ignored);
        }
    }
}

}  // namespace ferrybox
