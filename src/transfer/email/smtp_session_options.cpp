#include "transfer/email/smtp_session_options.h"

#include "platform/path_text.h"
#include "transfer/email/mail_address.h"

namespace ferrybox {

std::expected<SmtpSessionOptions, TransferError> SmtpSessionOptions::fromSettings(
    const LiveSettings& settings, std::string password) {
    auto server = SmtpServerAddress::parse(settings.smtpServer);
    if (!server) return std::unexpected(server.error());
    if (hasLineBreakOrNul(settings.smtpLogin))
        return std::unexpected(
            TransferError{TransferError::Kind::Setting,
                          "Логин smtp сервера содержит перевод строки или нулевой символ"});

    SmtpSessionOptions options;
    options.server = std::move(*server);
    // A user name filled in means a login wherever the server offers one, whatever the
    // authentication box says; the box decides whether a server that offers none may be used.
    if (!settings.smtpLogin.empty())
        options.login = SmtpLogin{settings.smtpLogin, std::move(password)};
    options.loginRequired = settings.smtpAuth;
    // TLS follows the SSL/TLS box every time, so that a restart can never send the password
    // over a plain connection that the user asked to have encrypted.
    options.requireTls = settings.smtpSsl;
    options.extraCaFile = PathText::fromText(settings.smtpCaFile);
    return options;
}

}  // namespace ferrybox
