#include "transfer/send_cycle.h"

#include <algorithm>
#include <set>
#include <utility>

#include "platform/atomic_file.h"
#include "platform/clock.h"
#include "platform/file_copy.h"
#include "platform/file_move.h"
#include "platform/file_read_check.h"
#include "platform/file_stamp.h"
#include "platform/path_text.h"
#include "platform/source_file.h"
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

const FolderFiles::Name& deliveredPrefix() {
    static const FolderFiles::Name prefix =
        PathText::nativeOf(PathText::fromText(kDeliveredPrefix));
    return prefix;
}

// Two copies of one file from one pass (the FTP and the e-mail copy of a new file) keep the
// original's size and modification time.
bool sameContentStamp(const std::filesystem::path& one, const std::filesystem::path& other) {
    auto first = FileStamp::of(one);
    auto second = FileStamp::of(other);
    return first && second && first->size == second->size &&
           first->modifiedNanoseconds == second->modifiedNanoseconds;
}

}  // namespace

SendCycle::SendCycle(SendCycleInputs inputs) : m_inputs(std::move(inputs)) {}

bool SendCycle::emailSelected() const {
    return m_inputs.deliveryType == DeliveryType::Email ||
           m_inputs.deliveryType == DeliveryType::FtpAndEmail;
}

bool SendCycle::ftpSelected() const {
    return m_inputs.deliveryType == DeliveryType::Ftp ||
           m_inputs.deliveryType == DeliveryType::FtpAndEmail;
}

std::vector<std::filesystem::path> SendCycle::selectedQueues() const {
    std::vector<std::filesystem::path> queues;
    if (ftpSelected()) queues.push_back(m_inputs.dirs.forFtp);
    if (emailSelected()) queues.push_back(m_inputs.dirs.forEmail);
    return queues;
}

const std::string& SendCycle::stopReason() const { return m_stopReason; }

const std::string& SendCycle::queueFailure() const { return m_queueFailure; }

void SendCycle::stop(std::string reason) {
    m_log.add(reason);
    m_stopReason = std::move(reason);
}

std::string SendCycle::stamp() const { return formatStamp(m_inputs.clock.now().time); }

std::expected<std::string, TransferError> SendCycle::run() {
    // A cycle that runs past midnight still writes into the log of the day it started.
    auto logPath =
        m_inputs.dirs.logs / PathText::fromText(formatLogDate(m_inputs.clock.now().date) + ".txt");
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
    if (!written) {
        // A full disk must not make a pass invisible: the lines the log lacks go to whoever
        // started the pass.
        m_unwrittenLog = written.error().message;
        for (const auto& line : m_log.lines()) m_unwrittenLog += "\n" + line;
    }
    if (!passed) return std::unexpected(passed.error());
    return m_status;
}

const std::string& SendCycle::unwrittenLog() const { return m_unwrittenLog; }

std::expected<void, TransferError> SendCycle::pass() {
    std::error_code error;
    if (!std::filesystem::is_directory(PathText::fromText(m_inputs.exportDir), error)) {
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
    auto exportDir = std::filesystem::canonical(PathText::fromText(m_inputs.exportDir), error);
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

    auto found = CollectFiles(PathText::fromText(m_inputs.exportDir));
    // A link would send whatever it points at, from anywhere on this machine.
    logLinks(found.links, "в папке выгрузки");
    // With no channel selected no queue would take a copy, and a file leaves the export folder
    // only once every selected queue holds one.
    if (!found.files.empty() && selectedQueues().empty()) {
        stop("Способ отправки не выбран (TipUpload=" +
             std::to_string(static_cast<int>(m_inputs.deliveryType)) +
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
    if (m_inputs.beforeOpeningNewFiles) m_inputs.beforeOpeningNewFiles();
    if (selectedQueues().size() == 2) return copyIntoBothQueues(std::move(newFiles));
    return copyIntoSingleQueue(std::move(newFiles));
}

std::expected<void, TransferError> SendCycle::copyIntoSingleQueue(FolderFiles files) {
    const auto queue = selectedQueues().front();
    // What stays in the list is what was copied rather than moved: a list of its own would
    // cost as much again for a queue of ten thousand files.
    files.dropIf([&](std::size_t index) {
        auto file = openForTaking(files, index, queue);
        return !file || moveInto(*file, queue) || !copyInto(*file, queue);
    });
    return removeOriginalsOfCopies(files, queue);
}

std::expected<void, TransferError> SendCycle::removeOriginalsOfCopies(
    const FolderFiles& originals, const std::filesystem::path& queue) {
    if (originals.empty()) return {};
    // The originals go only once their copies are on the disk, so that a power cut cannot take
    // both.
    if (auto flushed = FileCopy::flushFileSystemOf(queue); !flushed) {
        return std::unexpected(
            TransferError{TransferError::Kind::LocalFile, flushed.error().message});
    }
    // A file that cannot be deleted (held open, read-only folder) stays and is new again at the
    // next cycle. A name that no longer holds the file that was copied keeps what it holds now.
    for (std::size_t i = 0; i < originals.size(); ++i) {
        auto original = originals.pathAt(i);
        auto now = FileStamp::of(original);
        if (!now || !now->sameFileAs(originals.stamps[i])) continue;
        std::error_code ignored;
        std::filesystem::remove(original, ignored);
    }
    return {};
}

std::optional<SourceFile> SendCycle::openForTaking(const FolderFiles& files, std::size_t index,
                                                   const std::filesystem::path& queue) {
    // Whoever can write into the export folder can swap a name between the listing and this
    // open: for a link to a file of this user's, or a pipe that would hold the pass forever.
    // The file is opened once, without following a link or waiting on a pipe, and taken only
    // when it is the very file that was chosen, unchanged.
    const auto& name = files.names[index];
    auto opened = SourceFile::open(files.pathOf(name));
    if (!opened) {
        switch (opened.error().kind) {
            case PlatformError::Kind::SymbolicLink:
                logLinks({name}, "в папке выгрузки");
                break;
            case PlatformError::Kind::NotRegularFile:
                m_log.add("Файл " + DisplayPath(name) +
                          " не является обычным файлом и не берется, он остается в папке "
                          "выгрузки.");
                break;
            case PlatformError::Kind::Other:
            case PlatformError::Kind::HeldByAnother:
                noteNotQueued(name, queue, opened.error().message);
                break;
        }
        return std::nullopt;
    }
    if (opened->stamp() != files.stamps[index]) {
        m_log.add("Файл " + DisplayPath(name) + " еще записывается, будет отправлен позже.");
        return std::nullopt;
    }
    return std::move(*opened);
}

bool SendCycle::moveInto(const SourceFile& file, const std::filesystem::path& queue) {
    // With both folders on one disk, a rename is the copy and the delete in one step that a
    // crash cannot split, and it needs no flush. Where it cannot be done the file is copied
    // instead.
    auto target = queue / file.path().filename();
    bool wasQueued = isQueued(target);
    if (!FileMove::renameReplacing(file, target)) return false;
    if (wasQueued) noteReplacement(target);
    return true;
}

bool SendCycle::copyInto(const SourceFile& file, const std::filesystem::path& queue) {
    auto target = queue / file.path().filename();
    bool wasQueued = isQueued(target);
    auto copied = FileCopy::copyReplacing(file, target);
    if (copied) {
        if (wasQueued) noteReplacement(target);
        return true;
    }
    noteNotQueued(file.path().filename().native(), queue, copied.error().message);
    return false;
}

void SendCycle::noteNotQueued(const FolderFiles::Name& name, const std::filesystem::path& queue,
                              const std::string& reason) {
    auto target = queue / PathText::fromNative(name);
    std::string entry = stamp() + " Не удалость переместить файл " + DisplayPath(target);
    if (queue == m_inputs.dirs.forFtp) {
        m_status = entry;
    } else {
        m_status += "\n" + entry;
    }
    m_log.add("Не удалось поместить файл " + DisplayPath(name) + " в " + DisplayPath(queue) +
              ", он остается в папке выгрузки: " + DisplayPath(reason));
    m_queueFailure = reason;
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
    files.dropIf([&](std::size_t index) {
        auto file = openForTaking(files, index, m_inputs.dirs.forFtp);
        return !file || !copyInto(*file, m_inputs.dirs.forFtp);
    });
    if (files.empty()) return {};
    if (auto flushed = FileCopy::flushFileSystemOf(m_inputs.dirs.forFtp); !flushed) {
        return std::unexpected(
            TransferError{TransferError::Kind::LocalFile, flushed.error().message});
    }

    // Where the original cannot be renamed (another file system, a second name), it is copied
    // and deleted as with one queue. It is opened afresh: holding every file open from the first
    // copy on would run out of descriptors on a large batch.
    files.dropIf([&](std::size_t index) {
        auto file = openForTaking(files, index, m_inputs.dirs.forEmail);
        if (file && moveInto(*file, m_inputs.dirs.forEmail)) return true;
        if (file && copyInto(*file, m_inputs.dirs.forEmail)) return false;
        withdrawCopy(m_inputs.dirs.forFtp / PathText::fromNative(files.names[index]));
        return true;
    });
    return removeOriginalsOfCopies(files, m_inputs.dirs.forEmail);
}

void SendCycle::withdrawCopy(const std::filesystem::path& copy) {
    // A file that reached one queue and not the other would go by one channel now and again at
    // every pass, and never by the other. It stays in the export folder for a later pass, and no
    // queue keeps it.
    std::error_code error;
    std::filesystem::remove(copy, error);
    if (error) {
        m_log.add("Не удалось удалить копию файла " + DisplayPath(copy.filename()) + " из " +
                  DisplayPath(copy.parent_path()) + ": " + DisplayPath(error.message()));
        return;
    }
    m_log.add("Копия файла " + DisplayPath(copy.filename()) + " удалена из " +
              DisplayPath(copy.parent_path()) +
              ": файл отправляется, только когда его принимают все выбранные очереди.");
}

FolderFiles SendCycle::settledFiles(FolderFiles candidates) {
    if (candidates.empty()) return candidates;

    // The accounting program may still be writing a file; once deleted here, its later writes
    // would be lost. A file must keep its size and time over one wait for the whole batch. The
    // stamps it keeps are what each file must still be when it is opened.
    std::vector<std::optional<FileStamp>> before;
    before.reserve(candidates.size());
    for (const auto& name : candidates.names)
        before.push_back(FileStamp::of(candidates.pathOf(name)));
    bool settling = m_inputs.settleInterval.count() > 0;
    if (settling) m_inputs.clock.sleepFor(m_inputs.settleInterval);

    FolderFiles settled{candidates.folder, {}};
    settled.stamps.reserve(candidates.size());
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        auto after = settling ? FileStamp::of(candidates.pathAt(i)) : before[i];
        if (after && after == before[i]) {
            settled.names.push_back(std::move(candidates.names[i]));
            settled.stamps.push_back(*after);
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
    // What an earlier pass delivered and could not archive goes first, and is not sent again.
    archiveDelivered(ftpQueued.files.folder, ftpQueued.delivered);
    archiveDelivered(emailQueued.files.folder, emailQueued.delivered);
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
        archive(withoutHeldBack(std::move(ftpFiles), *ftp));
        m_status += "\n" + stamp() + " Отправка файлов на FTP завершена.";
    }
    if (emailDelivered) {
        archive(withoutHeldBack(std::move(emailFiles), *email));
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

bool SendCycle::deliver(DeliveryChannel& channel, FolderFiles& files) {
    // A part the server has accepted is archived at once; what is left in the list is archived
    // on true, as a channel that reports no parts has all of it.
    std::set<FolderFiles::Name> archived;
    channel.whenPartDelivered([&](const FolderFiles& part) {
        archive(part);
        archived.insert(part.names.begin(), part.names.end());
    });
    auto delivered = channel.deliver(m_log, files, m_inputs.progress);
    channel.whenPartDelivered(nullptr);
    std::erase_if(files.names,
                  [&](const FolderFiles::Name& name) { return archived.contains(name); });
    // A set-up fault that the check did not foresee fails this channel alone.
    if (!delivered) m_log.add(delivered.error().message);
    return delivered.value_or(false);
}

FolderFiles SendCycle::withoutHeldBack(FolderFiles delivered, const DeliveryChannel& channel) {
    auto held = channel.heldBack();
    std::erase_if(delivered.names,
                  [&](const auto& name) { return std::ranges::find(held, name) != held.end(); });
    return delivered;
}

void SendCycle::archive(const FolderFiles& files) {
    for (const auto& name : files.names) archiveOne(files.folder, name, name);
    std::ranges::sort(m_archivedThisPass);
}

void SendCycle::archiveDelivered(const std::filesystem::path& queue,
                                 const std::vector<FolderFiles::Name>& waiting) {
    for (const auto& waitingName : waiting) {
        auto name = waitingName.substr(deliveredPrefix().size());
        if (archiveOne(queue, waitingName, name)) {
            m_log.add("Файл " + DisplayPath(name) + ", отправленный ранее, перемещен в " +
                      DisplayPath(m_inputs.dirs.sents) + ".");
        }
    }
    std::ranges::sort(m_archivedThisPass);
}

bool SendCycle::archiveOne(const std::filesystem::path& queue, const FolderFiles::Name& storedName,
                           const FolderFiles::Name& name) {
    const auto& sents = m_inputs.dirs.sents;
    auto file = queue / storedName;
    auto archived = sents / name;
    auto moved = FileMove::moveNoReplace(file, archived);
    if (moved) {
        m_archivedThisPass.push_back(name);
        return true;
    }
    std::error_code ignored;
    if (isQueued(archived)) {
        // The first file of a name stays in the archive; a later one is dropped from its queue.
        // The other channel's copy of a file this pass archived is no later file.
        bool archivedNow = std::ranges::binary_search(m_archivedThisPass, name) &&
                           sameContentStamp(file, archived);
        if (!archivedNow) {
            m_log.add("Не удалось переместить файл " + DisplayPath(name) + " в " +
                      DisplayPath(sents));
        }
        std::filesystem::remove(file, ignored);
        return false;
    }
    // The archive cannot take it (a full disk, no permission, an I/O error): the delivered file
    // must not be lost, nor sent again. It waits in its queue under a name no listing of files
    // to send takes, and a later pass archives it.
    m_log.add("Файл " + DisplayPath(name) + " отправлен, но не перемещен в " + DisplayPath(sents) +
              " (" + DisplayPath(moved.error().message) +
              "), он ждет в очереди и будет перемещен позже без повторной отправки.");
    if (storedName == name) {
        auto waiting = queue / (deliveredPrefix() + name);
        // A delivered file of the same name already waits: that one is the first.
        if (!FileMove::moveNoReplace(file, waiting) && isQueued(waiting)) {
            std::filesystem::remove(file, ignored);
        }
    }
    return false;
}

}  // namespace ferrybox
