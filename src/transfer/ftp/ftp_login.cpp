/*
 * Gathers the connection values from a settings snapshot and guards the texts bound for the
 * control connection. fromSettings() does not run unsafeField() itself, so its caller has to ask
 * before connecting.
 */
#include "transfer/ftp/ftp_login.h"

#include "platform/path_text.h"
#include "settings/live_settings.h"
#include "settings/password_box.h"

namespace ferrybox {

// The explicit length 3 keeps the NUL in the set; built from the bare literal, the view would end
// before it.
bool breaksFtpCommand(std::string_view text) {
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

std::expected<FtpLogin, TransferError> FtpLogin::fromSettings(const LiveSettings& settings,
                                                              const PasswordCodec& codec) {
    auto protocol = FtpProtocol::of(settings);
    if (!protocol) return std::unexpected(protocol.error());
    // The protocol has to be known first, because it supplies the port for an address without one:
    // 22 for SFTP, 21 otherwise.
    auto address = FtpAddress::parse(settings.ftpServer, protocol->defaultPort());
    if (!address) return std::unexpected(address.error());
    auto password = PasswordBox::effective(settings.ftpPassBox, settings.ftpPassStored, codec);
    if (!password)
        return std::unexpected(
            TransferError{TransferError::Kind::Setting, password.error().message});
    // The values are matched to the fields by position, so this order must follow the declaration;
    // two swapped strings would still compile.
    return FtpLogin{*address,
                    settings.ftpLogin,
                    *password,
                    settings.ftpPassive,
                    settings.ftpRemoteDir,
                    protocol->kind() == FtpProtocol::Kind::Ftps,
                    PathText::fromText(settings.ftpCaFile),
                    *protocol,
                    settings.ftpHostKey,
                    PathText::fromText(settings.ftpKeyFile)};
}

// Reports the first field that fails, by its label and not its value, which keeps a password out
// of the message.
std::optional<std::string> FtpLogin::unsafeField() const {
    if (breaksFtpCommand(address.host)) return "адрес сервера";
    if (breaksFtpCommand(user)) return "логин";
    if (breaksFtpCommand(password)) return "пароль";
    if (breaksFtpCommand(remoteDir)) return "удаленный каталог";
    return std::nullopt;
}

std::string FtpLogin::where() const {
    auto host = address.host;
    for (auto& c : host) {
        if (breaksFtpCommand(std::string_view(&c, 1))) c = '?';
    }
    return host + ":" + std::to_string(address.port);
}

}  // namespace ferrybox
