#include "transfer/ftp/ftp_channel.h"

#include "platform/path_text.h"
#include "transfer/display_path.h"
#include "transfer/ftp/ftp_conversation.h"
#include "transfer/ftp/ftp_login.h"
#include "transfer/ftp/ftp_upload_name.h"
#include "transfer/progress_sink.h"

namespace ferrybox {
namespace {

constexpr char kChannelName[] = "FTP";
// Binary, not ASCII: servers that keep Unix line ends turn every CR LF of an ASCII upload into
// LF, which breaks the .dbf files that make up most of the queue.
constexpr char kTransferType[] = "TYPE I";

// where: "в поле «логин»", "в имени файла <path>".
std::string unsafeText(const std::string& where) {
    return "FTP: " + where +
           " есть перевод строки или символ NUL, который оборвал бы команду FTP; ничего не "
           "отправлено";
}

}  // namespace

FtpChannel::FtpChannel(LiveSettings settings, PasswordCodec codec, FtpLimits limits)
    : m_settings(std::move(settings)), m_codec(std::move(codec)), m_limits(limits) {}

std::expected<void, TransferError> FtpChannel::checkSettings() const {
    auto login = FtpLogin::fromSettings(m_settings, m_codec);
    if (!login) return std::unexpected(login.error());
    return {};
}

std::optional<std::string> FtpChannel::refusesName(const std::filesystem::path& file) const {
    if (!breaksFtpCommand(PathText::of(file.filename()))) return std::nullopt;
    return "Файл " + DisplayPath(file) +
           " не выгружается на FTP: в его имени есть перевод строки, который оборвал бы команду "
           "сервера. Файл остается в очереди.";
}

std::expected<bool, TransferError> FtpChannel::deliver(SendLog& log, const FolderFiles& files,
                                                       ProgressSink* progress) {
    auto login = FtpLogin::fromSettings(m_settings, m_codec);
    if (!login) return std::unexpected(login.error());
    if (auto why = refusal(*login, files)) {
        log.add(*why);
        return false;
    }

    auto session = FtpConversation::open(*login, m_limits);
    if (!session) {
        log.add(session.error().message);
        return false;
    }
    if (auto uploaded = uploadAll(**session, *login, log, files, progress); !uploaded) {
        log.add(uploaded.error().message);
        (*session)->abandon();
        return false;
    }
    if (auto quit = (*session)->quit(); !quit) {
        log.add(quit.error().message);
        return false;
    }
    return true;
}

std::optional<std::string> FtpChannel::refusal(const FtpLogin& login, const FolderFiles& files) {
    if (auto field = login.unsafeField()) return unsafeText("в поле «" + *field + "»");
    for (const auto& name : files.names) {
        if (breaksFtpCommand(PathText::ofNative(name)))
            return unsafeText("в имени файла " + DisplayPath(files.pathOf(name)));
    }
    return std::nullopt;
}

std::expected<void, TransferError> FtpChannel::uploadAll(FtpConversation& session,
                                                         const FtpLogin& login, SendLog& log,
                                                         const FolderFiles& files,
                                                         ProgressSink* progress) const {
    // Two commands on purpose: a directory without a leading "/" is taken from the server's
    // root, whatever the login directory is.
    for (const auto& line :
         {std::string(kTransferType), std::string("CWD /"), "CWD " + login.remoteDir}) {
        if (auto reply = session.command(line); !reply) return std::unexpected(reply.error());
    }
    FtpConversation::BytesSent bytesSent;
    if (progress) {
        bytesSent = [progress](std::uint64_t sentSoFar, std::uint64_t total) {
            progress->bytesSent(sentSoFar, total);
        };
    }
    for (std::size_t index = 0; index < files.size(); ++index) {
        auto file = files.pathAt(index);
        // Written before the upload, so after a failure the log shows how far it came.
        log.add("Файл на отправку " + DisplayPath(file));
        if (progress) progress->fileStarted(kChannelName, index + 1, files.size(), file);
        auto name =
            FtpUploadName::of(PathText::ofNative(files.names[index]), m_settings.ftpTempUpload);
        if (auto stored = session.store(file, name.storeAs, bytesSent); !stored) return stored;
        if (name.renameTo) {
            if (auto renamed = session.rename(name.storeAs, *name.renameTo); !renamed)
                return renamed;
        }
    }
    return {};
}

}  // namespace ferrybox
