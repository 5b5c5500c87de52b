/*
 * Delivers the queue over SMTP, first as one message and, only when that fails as TooLarge, as
 * several. The split relies on the sizes measured for the first message and on the limit carried
 * by the refusal. On both routes accepted files go to reportPartDelivered straight after the
 * server takes them. A password that does not decode is returned as an error; failures handled
 * after that become a log line and false.
 */
#include "transfer/email/email_channel.h"

#include "transfer/display_path.h"
#include "transfer/email/mail_message.h"
#include "transfer/email/message_split.h"
#include "transfer/email/smtp_session.h"
#include "transfer/progress_sink.h"

namespace ferrybox {
namespace {

constexpr char kFileLogPrefix[] = "Файл на отправку ";

// Numbers the files of one message of several by their place in the whole queue, and counts
// the bytes of the messages before it, so the progress reads as one delivery.
class QueueProgress : public ProgressSink {
public:
    QueueProgress(ProgressSink* sink, std::size_t queueCount, std::uint64_t queueBytes)
        : m_sink(sink), m_queueCount(queueCount), m_queueBytes(queueBytes) {}

    // Must run before each message, since fileStarted reads m_indices. Only a pointer is kept, so
    // the vector has to outlive the sending. The finished message's bytes move into the base:
    // after a first message of 300 bytes, 50 bytes of the second are shown as 350.
    void startMessage(const std::vector<std::size_t>& queueIndices) {
        m_indices = &queueIndices;
        m_bytesBefore += m_messageBytes;
        m_messageBytes = 0;
    }

    void fileStarted(std::string_view channel, std::size_t index, std::size_t,
                     const std::filesystem::path& file) override {
        // Both numberings start at 1 while the stored indices start at 0: for a message holding
        // queue indices 2 and 5, its file 2 is shown as file 6.
        if (m_sink) m_sink->fileStarted(channel, m_indices->at(index - 1) + 1, m_queueCount, file);
    }
    void bytesSent(std::uint64_t sentSoFar, std::uint64_t) override {
        // sentSoFar is a running total for the message, so it replaces the old value instead of
        // being added to it.
        m_messageBytes = sentSoFar;
        if (m_sink) m_sink->bytesSent(m_bytesBefore + sentSoFar, m_queueBytes);
    }

private:
    ProgressSink* m_sink;
    std::size_t m_queueCount;
    std::uint64_t m_queueBytes;
    const std::vector<std::size_t>* m_indices = nullptr;
    std::uint64_t m_bytesBefore = 0;
    std::uint64_t m_messageBytes = 0;
};

// An unreadable size counts as 0, because the result only feeds progress and log text. A missing
// file is left for prepare() to report.
std::uint64_t fileBytes(const std::filesystem::path& file) {
    std::error_code error;
    auto size = std::filesystem::file_size(file, error);
    return error ? 0 : size;
}

}  // namespace

EmailChannel::EmailChannel(LiveSettings settings, PasswordCodec codec)
    : m_settings(std::move(settings)), m_codec(std::move(codec)) {}

// The decoded password is dropped; only whether decoding works matters here, and deliver() decodes
// it again.
std::expected<void, TransferError> EmailChannel::checkSettings() const {
    auto password = m_codec.decode(m_settings.smtpPassStored);
    if (!password)
        return std::unexpected(
            TransferError{TransferError::Kind::Setting, password.error().message});
    return {};
}

// Stops at the first setting that fails, in the order session options, sender, recipient. The
// password is moved into the options, so the envelope carries it to every session.
std::expected<EmailChannel::Envelope, TransferError> EmailChannel::envelope(
    std::string password) const {
    auto options = SmtpSessionOptions::fromSettings(m_settings, std::move(password));
    if (!options)
        return std::unexpected(TransferError{options.error().kind,
                                             options.error().message + ": письмо не отправлено"});
    auto from = MailAddress::parse(m_settings.emailFrom, "адрес отправителя");
    if (!from) return std::unexpected(from.error());
    auto to = MailAddress::parse(m_settings.emailTo, "адрес получателя");
    if (!to) return std::unexpected(to.error());
    return Envelope{std::move(*options), std::move(*from), std::move(*to)};
}

std::expected<bool, TransferError> EmailChannel::deliver(SendLog& log, const FolderFiles& files,
                                                         ProgressSink* progress) {
    // Outside the failure guard: a stored password that cannot be decoded ends the cycle.
    auto password = m_codec.decode(m_settings.smtpPassStored);
    if (!password)
        return std::unexpected(
            TransferError{TransferError::Kind::Setting, password.error().message});

    // Every file is named in the log before the connection is opened, so a failed delivery
    // lists the whole queue and then the reason.
    for (const auto& name : files.names) log.add(kFileLogPrefix + DisplayPath(files.pathOf(name)));
    auto prepared = envelope(std::move(*password));
    if (!prepared) {
        log.add(prepared.error().message);
        return false;
    }

    // This message is the whole queue, so its own file numbers and byte counts already suit the
    // caller's progress and need no QueueProgress.
    MailMessage whole(prepared->from, prepared->to, files, progress);
    // Runs before the session is created, so a failure here costs no connection.
    if (auto readable = whole.prepare(); !readable) {
        log.add(readable.error().message);
        return false;
    }
    auto sent = SmtpSession(prepared->options).send(whole);
    if (sent) {
        reportPartDelivered(files);
        return true;
    }
    // Splitting can only help against a size limit; any other failure leaves the queue as it is.
    if (sent.error().kind != TransferError::Kind::TooLarge) {
        log.add(sent.error().message);
        return false;
    }
    return deliverInParts(log, files, *prepared, whole, sent.error(), progress);
}

bool EmailChannel::deliverInParts(SendLog& log, const FolderFiles& files, const Envelope& envelope,
                                  const MailMessage& whole, const SmtpFailure& refusal,
                                  ProgressSink* progress) const {
    const auto partSizes = whole.partSizes();
    // Sizes and indices follow the order of files.names, which lets the indices from the split be
    // used on files and partSizes alike.
    const MessageSplit split(whole.frameSize(), partSizes, refusal.sizeLimit);
    const std::string server = "SMTP сервер " + envelope.options.server.shown();
    const std::string limit = std::to_string(refusal.sizeLimit) + " байт";

    // The size quoted is that of a message with this file alone, not of the file: a frame of 1000
    // bytes and a part of 9500 are logged as 10500.
    for (auto index : split.oversized()) {
        auto file = files.pathAt(index);
        log.add("Файл " + DisplayPath(file) + " (" + std::to_string(fileBytes(file)) +
                " байт) не отправлен: письмо с ним одним занимает " +
                std::to_string(whole.frameSize() + partSizes[index]) + " байт, а " + server +
                " принимает письма не больше " + limit + "; файл остается в очереди.");
    }
    const auto& messages = split.messages();
    // With no message to send there is nothing to announce, and the sending loop is skipped as
    // well.
    if (!messages.empty()) {
        log.add("Письмо из " + std::to_string(files.size()) + " файлов больше, чем принимает " +
                server + " (" + limit + "): файлы уходят в " + std::to_string(messages.size()) +
                " письмах.");
    }

    // Counts file bytes, not the encoded sizes in partSizes, because AttachmentSource reports the
    // bytes it reads from disk.
    std::uint64_t queueBytes = 0;
    for (std::size_t index = 0; index < files.size(); ++index)
        queueBytes += fileBytes(files.pathAt(index));
    QueueProgress queueProgress(progress, files.size(), queueBytes);
    for (std::size_t number = 0; number < messages.size(); ++number) {
        FolderFiles part{files.folder, {}};
        for (auto index : messages[number]) part.names.push_back(files.names[index]);
        queueProgress.startMessage(messages[number]);
        MailMessage message(envelope.from, envelope.to, part, &queueProgress);
        // A file that went missing since the first attempt fails the message before it starts.
        if (auto readable = message.prepare(); !readable) {
            log.add(readable.error().message);
            return false;
        }
        // Each message gets its own session from the same options. A failure ends the delivery,
        // even a further TooLarge, which is not split again; parts reported earlier stay
        // delivered.
        if (auto sent = SmtpSession(envelope.options).send(message); !sent) {
            log.add(sent.error().message);
            return false;
        }
        log.add("Письмо " + std::to_string(number + 1) + " из " + std::to_string(messages.size()) +
                " принято сервером (файлов: " + std::to_string(part.size()) + ").");
        // Has to come before the next message starts, or a failure there would leave accepted
        // files in the queue to be sent twice.
        reportPartDelivered(part);
    }
    // False does not undo the parts above: they were already reported, so what remains of the
    // queue is the oversized files.
    if (split.oversized().empty()) return true;
    // A failed delivery ends its lines with the reason.
    log.add("Не отправлено файлов: " + std::to_string(split.oversized().size()) +
            ", каждый из них больше, чем " + server + " принимает в одном письме (" + limit +
            "); они остаются в очереди.");
    return false;
}

}  // namespace ferrybox
