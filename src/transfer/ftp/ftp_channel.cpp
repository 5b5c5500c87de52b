/*
 * Delivers a queue of files to one remote directory and turns each failure into a log line or an
 * error. deliver() builds the login, refuses texts that would break a command, and then takes
 * either the FTP path or the SFTP path. Both paths handle one file at a time: store it, compare
 * its size, rename it if it went up under another name. The first failed step ends the run, except
 * that an FTP name the server's coding cannot carry is put into m_heldBack and passed over.
 */
#include "transfer/ftp/ftp_channel.h"

#include "platform/path_text.h"
#include "transfer/display_path.h"
#include "transfer/ftp/ftp_conversation.h"
#include "transfer/ftp/ftp_login.h"
#include "transfer/ftp/ftp_upload_name.h"
#include "transfer/ftp/sftp_session.h"
#include "transfer/progress_sink.h"

namespace ferrybox {
namespace {

constexpr char kChannelName[] = "FTP";

// what: "в поле «логин»", "в имени файла <path>".
std::string unsafeText(const FtpLogin& login, const std::string& what) {
    return "FTP " + login.where() + ": " + what +
           " есть перевод строки или символ NUL, который оборвал бы команду FTP; ничего не "
           "отправлено";
}

// A null sink gives an empty function, which CurlUploadSource tests for before calling. Otherwise
// the bare pointer is captured, so the sink must outlive the upload.
FtpConversation::BytesSent bytesSentTo(ProgressSink* progress) {
    if (!progress) return {};
    return [progress](std::uint64_t sentSoFar, std::uint64_t total) {
        progress->bytesSent(sentSoFar, total);
    };
}

}  // namespace

FtpChannel::FtpChannel(LiveSettings settings, PasswordCodec codec, FtpLimits limits)
    : m_settings(std::move(settings)), m_codec(std::move(codec)), m_limits(limits) {}

std::expected<void, TransferError> FtpChannel::checkSettings() const {
    // The login is built just for its errors and dropped. Fields with line breaks are not looked
    // at here; deliver() finds them through refusal().
    auto login = FtpLogin::fromSettings(m_settings, m_codec);
    if (!login) return std::unexpected(login.error());
    return {};
}

std::optional<std::string> FtpChannel::refusesName(const std::filesystem::path& file) const {
    // The same test as in refusal(), where one such name stops the whole queue; here a caller can
    // sort out the single file beforehand.
    if (!breaksFtpCommand(PathText::of(file.filename()))) return std::nullopt;
    return "Файл " + DisplayPath(file) +
           " не выгружается на FTP: в его имени есть перевод строки, который оборвал бы команду "
           "сервера. Файл остается в очереди.";
}

std::expected<bool, TransferError> FtpChannel::deliver(SendLog& log, const FolderFiles& files,
                                                       ProgressSink* progress) {
    // Cleared before anything can fail, so heldBack() speaks of the latest delivery alone.
    m_heldBack.clear();
    auto login = FtpLogin::fromSettings(m_settings, m_codec);
    if (!login) return std::unexpected(login.error());
    // Comes before either kind of connection is opened, so a refusal leaves the server untouched.
    if (auto why = refusal(*login, files)) {
        log.add(*why);
        return false;
    }
    if (login->protocol.kind() == FtpProtocol::Kind::Sftp)
        return deliverBySftp(log, *login, files, progress);

    auto session = FtpConversation::open(*login, m_limits);
    if (!session) {
        log.add(session.error().message);
        return false;
    }
    if (auto uploaded = uploadAll(**session, *login, log, files, progress); !uploaded) {
        // Logged before the session is given up, which keeps the reason as the last log line.
        log.add(uploaded.error().message);
        (*session)->abandon();
        return false;
    }
    // A failed quit makes the whole delivery count as failed, even though the uploads before it
    // succeeded.
    if (auto quit = (*session)->quit(); !quit) {
        log.add(quit.error().message);
        return false;
    }
    // True also when names were held back, so the caller must read heldBack() before treating
    // every file as delivered.
    return true;
}

std::optional<std::string> FtpChannel::refusal(const FtpLogin& login, const FolderFiles& files) {
    if (auto field = login.unsafeField()) return unsafeText(login, "в поле «" + *field + "»");
    // All names are checked up front: a line break in the fifth of ten names means that none of
    // the ten is sent.
    for (const auto& name : files.names) {
        if (breaksFtpCommand(PathText::ofNative(name)))
            return unsafeText(login, "в имени файла " + DisplayPath(files.pathOf(name)));
    }
    return std::nullopt;
}

std::expected<void, TransferError> FtpChannel::uploadAll(FtpConversation& session,
                                                         const FtpLogin& login, SendLog& log,
                                                         const FolderFiles& files,
                                                         ProgressSink* progress) {
    // Must come before the loop: it chooses the name coding that the loop's check uses, and it
    // changes into the directory that the bare file names rely on.
    auto features = session.enterUploadDir(login.remoteDir);
    if (!features) return std::unexpected(features.error());
    // A missing SIZE is logged but is no failure; the uploads go on without the size check.
    if (!features->size)
        log.add(session
                    .failure(TransferError::Kind::CommandRefused,
                             "сервер не предлагает команду SIZE (её нет в ответе на FEAT), "
                             "размер выгруженных файлов не сверяется")
                    .message);
    auto bytesSent = bytesSentTo(progress);
    for (std::size_t index = 0; index < files.size(); ++index) {
        auto file = files.pathAt(index);
        auto name =
            FtpUploadName::of(PathText::ofNative(files.names[index]), m_settings.ftpTempUpload);
        if (!session.coding().toServer(name.storeAs)) {
            // One name the server cannot be given never holds back the rest of the queue.
            log.add(session
                        .failure(TransferError::Kind::LocalFile,
                                 "имя файла " + DisplayPath(file) +
                                     " не записывается в кодировке " +
                                     std::string(session.coding().name()) +
                                     ", а сервер не предлагает UTF-8 (в ответе на FEAT нет UTF8); "
                                     "файл остается в очереди")
                        .message);
            m_heldBack.push_back(files.names[index]);
            continue;
        }
        // Written before the upload, so after a failure the log shows how far it came.
        log.add("Файл на отправку " + DisplayPath(file));
        // The number is the place in the queue, so with the second of three files held back the
        // sink sees 1 of 3 and then 3 of 3.
        if (progress) progress->fileStarted(kChannelName, index + 1, files.size(), file);
        std::error_code sizeError;
        // On failure file_size returns the largest value of its type, which no stored size would
        // match, so sizeError switches the comparison off.
        auto localSize = std::filesystem::file_size(file, sizeError);
        if (auto stored = session.store(file, name.storeAs, bytesSent); !stored) return stored;
        // A 226 is no proof: servers answer it for files they stored cut short. The check comes
        // before the rename, so a cut file never shows under its real name.
        if (features->size && !sizeError) {
            // With 1000 bytes here and a reply of "213 800", this returns an error and the rename
            // below is not reached.
            if (auto whole = session.checkStoredSize(name.storeAs, localSize); !whole) return whole;
        }
        if (name.renameTo) {
            if (auto renamed = session.rename(name.storeAs, *name.renameTo); !renamed)
                return renamed;
        }
    }
    return {};
}

std::expected<bool, TransferError> FtpChannel::deliverBySftp(SendLog& log, const FtpLogin& login,
                                                             const FolderFiles& files,
                                                             ProgressSink* progress) {
    auto session = SftpSession::open(login, m_limits);
    if (!session) {
        log.add(session.error().message);
        return false;
    }
    // The result is kept aside so that the session is closed after success and failure alike,
    // before the error is logged.
    auto uploaded = uploadAllBySftp(**session, login, log, files, progress);
    (*session)->close();
    if (!uploaded) {
        log.add(uploaded.error().message);
        return false;
    }
    return true;
}

std::expected<void, TransferError> FtpChannel::uploadAllBySftp(SftpSession& session,
                                                               const FtpLogin& login, SendLog& log,
                                                               const FolderFiles& files,
                                                               ProgressSink* progress) {
    // Checked once before the loop, so a directory that cannot be used ends the run before any
    // file is logged or sent.
    if (auto entered = session.checkDirectory(login.remoteDir); !entered) return entered;
    auto bytesSent = bytesSentTo(progress);
    // There is no name coding check on this path, so m_heldBack stays empty and the first failing
    // file ends the run.
    for (std::size_t index = 0; index < files.size(); ++index) {
        auto file = files.pathAt(index);
        auto name =
            FtpUploadName::of(PathText::ofNative(files.names[index]), m_settings.ftpTempUpload);
        log.add("Файл на отправку " + DisplayPath(file));
        if (progress) progress->fileStarted(kChannelName, index + 1, files.size(), file);
        std::error_code sizeError;
        auto localSize = std::filesystem::file_size(file, sizeError);
        // Nothing here changes into the directory as the FTP path does, so each name, the rename
        // target included, is joined to remoteDir.
        auto storeAs = SftpSession::remotePath(login.remoteDir, name.storeAs);
        if (auto stored = session.store(file, storeAs, bytesSent); !stored) return stored;
        // As over FTP: the check comes before the rename, so a cut file never shows under its
        // real name.
        if (!sizeError) {
            if (auto whole = session.checkStoredSize(storeAs, localSize); !whole) return whole;
        }
        if (name.renameTo) {
            auto renameTo = SftpSession::remotePath(login.remoteDir, *name.renameTo);
            if (auto renamed = session.rename(storeAs, renameTo); !renamed) return renamed;
        }
    }
    return {};
}

}  // namespace ferrybox
