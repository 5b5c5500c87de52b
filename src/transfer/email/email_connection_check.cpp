#include "transfer/email/email_connection_check.h"

#include <filesystem>
#include <system_error>

#include "platform/path_text.h"
#include "settings/password_box.h"
#include "transfer/email/smtp_session.h"

namespace ferrybox {
namespace {

constexpr char kPassed[] = "Все Ок!";

EmailTestOutcome failed(std::string text) {
    return {EmailTestOutcome::Kind::Failed, std::move(text)};
}

}  // namespace

EmailConnectionCheck::EmailConnectionCheck(LiveSettings settings, PasswordCodec codec)
    : m_settings(std::move(settings)), m_codec(std::move(codec)) {}

std::expected<EmailTestOutcome, TransferError> EmailConnectionCheck::run() const {
    std::error_code error;
    if (!std::filesystem::is_directory(PathText::fromText(m_settings.exportDir), error))
        return EmailTestOutcome{EmailTestOutcome::Kind::ExportDirMissing,
                                "Директория " + m_settings.exportDir + " не существует!"};

    // A password typed but not saved is tried.
    auto password =
        PasswordBox::effective(m_settings.smtpPassBox, m_settings.smtpPassStored, m_codec);
    if (!password)
        return std::unexpected(
            TransferError{TransferError::Kind::Setting, password.error().message});

    // Exactly the connection and login of a delivery with these settings, so that "Все Ок!"
    // means a delivery would get in; only the password may be the one typed and not saved.
    auto options = SmtpSessionOptions::fromSettings(m_settings, std::move(*password));
    if (!options) return failed(options.error().message);
    auto greeted = SmtpSession(std::move(*options)).greet();
    if (!greeted) return failed(greeted.error().message);
    return EmailTestOutcome{EmailTestOutcome::Kind::Passed, kPassed};
}

}  // namespace ferrybox
