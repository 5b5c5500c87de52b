/*
 * Tries out the FTP settings by opening a real session, entering the upload directory and leaving
 * again. check() handles SFTP itself and hands the other protocols to checkFtp(); run() reduces
 * the outcome to its text. Settings from which no login can be built come back as an error, while
 * whatever fails after that is an ordinary outcome with passed false.
 */
#include "transfer/ftp/ftp_connection_check.h"

#include "transfer/ftp/ftp_conversation.h"
#include "transfer/ftp/ftp_login.h"
#include "transfer/ftp/sftp_session.h"

namespace ferrybox {
namespace {

FtpCheckOutcome failed(std::string text) { return FtpCheckOutcome{std::move(text), false, {}}; }

}  // namespace

FtpConnectionCheck::FtpConnectionCheck(LiveSettings settings, PasswordCodec codec, FtpLimits limits)
    : m_settings(std::move(settings)), m_codec(std::move(codec)), m_limits(limits) {}

std::expected<std::string, TransferError> FtpConnectionCheck::run() const {
    auto outcome = check();
    if (!outcome) return std::unexpected(outcome.error());
    // A failed test also arrives here as plain text; just kPassed tells success from failure.
    return std::move(outcome->text);
}

std::expected<FtpCheckOutcome, TransferError> FtpConnectionCheck::check() const {
    auto login = FtpLogin::fromSettings(m_settings, m_codec);
    if (!login) return std::unexpected(login.error());
    if (login->protocol.kind() != FtpProtocol::Kind::Sftp) return checkFtp();
    if (auto field = login->unsafeField()) {
        return failed("В поле «" + *field +
                      "» есть перевод строки или символ NUL, которого не может быть в нем");
    }
    FtpCheckOutcome outcome;
    // open() may fill in the offered key even though it fails. The outcome is therefore returned
    // as it stands, with passed still false; failed() would lose the key.
    auto session = SftpSession::open(*login, m_limits, &outcome.offeredHostKey);
    if (!session) {
        outcome.text = session.error().message;
        return outcome;
    }
    // The session is closed before the result is looked at, so both ways out leave it closed.
    auto entered = (*session)->checkDirectory(login->remoteDir);
    (*session)->close();
    if (!entered) return failed(entered.error().message);
    return FtpCheckOutcome{kPassed, true, {}};
}

std::expected<FtpCheckOutcome, TransferError> FtpConnectionCheck::checkFtp() const {
    // Built again from the same unchanged settings, since check() passes nothing on.
    auto login = FtpLogin::fromSettings(m_settings, m_codec);
    if (!login) return std::unexpected(login.error());
    if (auto field = login->unsafeField()) {
        return failed("В поле «" + *field +
                      "» есть перевод строки или символ NUL, который оборвал бы команду FTP");
    }

    auto session = FtpConversation::open(*login, m_limits);
    if (!session) return failed(session.error().message);
    // The delivery's own set-up, so that the test fails exactly where a delivery would.
    if (auto entered = (*session)->enterUploadDir(login->remoteDir); !entered) {
        // A failed test closes its connection as well, so no later delivery meets one left open.
        (*session)->abandon();
        return failed(entered.error().message);
    }
    // A refused quit fails the test because deliver() counts it as a failed delivery too.
    if (auto quit = (*session)->quit(); !quit) return failed(quit.error().message);
    return FtpCheckOutcome{kPassed, true, {}};
}

}  // namespace ferrybox
