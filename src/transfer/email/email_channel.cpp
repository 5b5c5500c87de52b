#include "transfer/email/email_channel.h"

#include "platform/path_text.h"
#include "transfer/display_path.h"
#include "transfer/email/mail_address.h"
#include "transfer/email/mail_message.h"
#include "transfer/email/smtp_session.h"

namespace ferrybox {
namespace {

constexpr char kFileLogPrefix[] = "Файл на отправку ";

}  // namespace

EmailChannel::EmailChannel(LiveSettings settings, PasswordCodec codec)
    : m_settings(std::move(settings)), m_codec(std::move(codec)) {}

std::expected<void, TransferError> EmailChannel::checkSettings() const {
    auto password = m_codec.decode(m_settings.smtpPassStored);
    if (!password) return std::unexpected(TransferError{password.error().message});
    return {};
}

std::expected<bool, TransferError> EmailChannel::deliver(SendLog& log, const FolderFiles& files,
                                                         ProgressSink* progress) {
    // Outside the failure guard: a stored password that cannot be decoded ends the cycle.
    auto password = m_codec.decode(m_settings.smtpPassStored);
    if (!password) return std::unexpected(TransferError{password.error().message});

    // Every file is named in the log before the connection is opened, so a failed delivery
    // lists the whole queue and then the reason.
    for (const auto& name : files.names) log.add(kFileLogPrefix + DisplayPath(files.pathOf(name)));
    auto sent = send(*password, files, progress);
    if (!sent) {
        log.add(sent.error());
        return false;
    }
    return true;
}

std::expected<void, std::string> EmailChannel::send(const std::string& password,
                                                    const FolderFiles& files,
                                                    ProgressSink* progress) const {
    auto server = SmtpServerAddress::parse(m_settings.smtpServer);
    if (!server) return std::unexpected(server.error());
    auto from = MailAddress::parse(m_settings.emailFrom, "адрес отправителя");
    if (!from) return std::unexpected(from.error());
    auto to = MailAddress::parse(m_settings.emailTo, "адрес получателя");
    if (!to) return std::unexpected(to.error());
    if (hasLineBreakOrNul(m_settings.smtpLogin))
        return std::unexpected(
            "Логин smtp сервера содержит перевод строки или нулевой символ: письмо не отправлено");

    MailMessage message(std::move(*from), std::move(*to), files, progress);
    auto prepared = message.prepare();
    if (!prepared) return prepared;

    SmtpSessionOptions options;
    options.server = std::move(*server);
    // Sending logs in by itself whenever a user name is filled in and the server offers LOGIN,
    // whatever the authentication box says; the box only matters to the connection test.
    if (!m_settings.smtpLogin.empty()) options.login = SmtpLogin{m_settings.smtpLogin, password};
    // TLS follows the SSL/TLS box on every delivery, so a restart can never send the password
    // over a plain connection that the user asked to have encrypted.
    options.requireTls = m_settings.smtpSsl;
    options.extraCaFile = PathText::fromText(m_settings.smtpCaFile);
    return SmtpSession(std::move(options)).send(message);
}

}  // namespace ferrybox
