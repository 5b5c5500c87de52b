/*
 * Translates between one protocol kind and the two settings that store it, a text and a TLS flag.
 * of() reads the pair and choose() writes it, so the two must agree on what each combination
 * means.
 */
#include "transfer/ftp/ftp_protocol.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "settings/live_settings.h"

namespace ferrybox {
namespace {

// Must stay in lower case, since of() compares it with text that normalized() has lowered.
constexpr char kSftpSetting[] = "sftp";

// " SFTP " becomes "sftp", and a text of blanks alone becomes empty, which of() treats as not set.
// The characters go through unsigned char because isspace() and tolower() are undefined for
// negative values.
std::string normalized(std::string_view text) {
    auto isBlank = [](unsigned char c) { return std::isspace(c) != 0; };
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    std::string lower(text);
    std::ranges::transform(lower, lower.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

}  // namespace

std::expected<FtpProtocol, TransferError> FtpProtocol::of(const LiveSettings& settings) {
    auto protocol = normalized(settings.ftpProtocol);
    if (protocol == kSftpSetting) return FtpProtocol(Kind::Sftp);
    if (protocol.empty()) return FtpProtocol(settings.ftpTls ? Kind::Ftps : Kind::Ftp);
    return std::unexpected(TransferError{
        TransferError::Kind::Setting,
        "Протокол '" + settings.ftpProtocol +
            "' в data.ini (FTP/Protocol) неизвестен; выберите протокол на вкладке FTP: FTP, FTPS "
            "или SFTP"});
}

void FtpProtocol::choose(LiveSettings& settings, Kind kind) {
    // Both settings are written for each kind, so nothing of an earlier choice survives a switch.
    settings.ftpProtocol = kind == Kind::Sftp ? kSftpSetting : "";
    settings.ftpTls = kind == Kind::Ftps;
}

int FtpProtocol::defaultPort() const { return m_kind == Kind::Sftp ? 22 : 21; }

std::string_view FtpProtocol::name() const {
    switch (m_kind) {
        case Kind::Ftp:
            return "FTP";
        case Kind::Ftps:
            return "FTPS";
        case Kind::Sftp:
            return "SFTP";
    }
    return "FTP";
}

}  // namespace ferrybox
