#include "transfer/ftp/ftp_conversation.h"

#include "transfer/ftp/ftp_login.h"
#include "transfer/ftp/ftp_session.h"
#include "transfer/ftp/ftps_session.h"

namespace ferrybox {

std::expected<std::unique_ptr<FtpConversation>, TransferError> FtpConversation::open(
    const FtpLogin& login, const FtpLimits& limits) {
    if (login.tls) {
        auto secure = FtpsSession::open(login, limits);
        if (!secure) return std::unexpected(secure.error());
        return std::move(*secure);
    }
    auto plain = FtpSession::open(login, limits);
    if (!plain) return std::unexpected(plain.error());
    return std::make_unique<FtpSession>(std::move(*plain));
}

std::expected<void, TransferError> FtpConversation::rename(std::string_view from,
                                                           std::string_view to) {
    for (const auto& line : {"RNFR " + std::string(from), "RNTO " + std::string(to)}) {
        if (auto reply = command(line); !reply) return std::unexpected(reply.error());
    }
    return {};
}

}  // namespace ferrybox
