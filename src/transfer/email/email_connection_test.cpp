/*
 * Tries the given settings in stages, each able to end the run: the export folder, the choice of
 * password, the server address and login, then a greeting over a real session. Failures come back
 * as outcomes to show; only a stored password that does not decode is returned as an error.
 */
#include "transfer/email/email_connection_test.h"

#include <filesystem>
#include <system_error>

#include "transfer/email/mail_address.h"
#include "transfer/email/smtp_session.h"

namespace ferrybox {
namespace {

constexpr char kPassed[] = "Все Ок!";

EmailTestOutcome failed(std::string text) {
    return {EmailTestOutcome::Kind::Failed, std::move(text)};
}

}  // namespace

EmailConnectionTest::EmailConnectionTest(LiveSettings settings, PasswordCodec codec)
    : m_settings(std::move(settings)), m_codec(std::move(codec)) {}

std::expected<EmailTestOutcome, TransferError> EmailConnectionTest::run() const {
    std::error_code error;
    // The error_code overload does not throw, so a folder that cannot be examined is reported as
    // missing.
    if (!std::filesystem::is_directory(m_settings.exportDir, error))
        return EmailTestOutcome{EmailTestOutcome::Kind::ExportDirMissing,
                                "Директория " + m_settings.exportDir + " не существует!"};

    // The box's text unless it shows the placeholder: a password typed but not saved is tried.
    std::string password = m_settings.smtpPassBox;
    // The stored password is decoded only for the placeholder, so a damaged one does not hinder
    // trying a typed one. An empty box counts as an empty password.
    if (password == kPasswordPlaceholder) {
        auto stored = m_codec.decode(m_settings.smtpPassStored);
        if (!stored) return std::unexpected(TransferError{stored.error().message});
        password = std::move(*stored);
    }

    auto server = SmtpServerAddress::parse(m_settings.smtpServer);
    if (!server) return failed(server.error());
    SmtpSessionOptions options;
    options.server = std::move(*server);
    if (m_settings.smtpAuth) {
        // SMTP commands end at a line break, so a login containing one is refused before
        // connecting.
        if (hasLineBreakOrNul(m_settings.smtpLogin))
            return failed("Логин smtp сервера содержит перевод строки или нулевой символ");
        options.requireTls = m_settings.smtpSsl;
        options.extraCaFile = m_settings.smtpCaFile;
        if (!m_settings.smtpLogin.empty())
            options.login = SmtpLogin{m_settings.smtpLogin, std::move(password)};
    }
    auto greeted = SmtpSession(std::move(options)).greet();
    if (!greeted) return failed(greeted.error());
    return EmailTestOutcome{EmailTestOutcome::Kind::Passed, kPassed};
}

}  // namespace ferrybox
