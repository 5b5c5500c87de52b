#include "transfer/ftp/ftp_conversation.h"

#include <charconv>

#include "transfer/ftp/ftp_login.h"
#include "transfer/ftp/ftp_session.h"
#include "transfer/ftp/ftps_session.h"

namespace ferrybox {
namespace {

// Binary, not ASCII: servers that keep Unix line ends turn every CR LF of an ASCII upload into
// LF, which breaks the .dbf files that make up most of the queue.
constexpr char kTransferType[] = "TYPE I";

// The number of a "213 <size>" reply.
std::optional<std::uint64_t> sizeOf(const FtpReply& reply) {
    if (reply.code != 213 || reply.text.size() < 5) return std::nullopt;
    std::string_view digits = std::string_view(reply.text).substr(4);
    std::uint64_t size = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), size);
    if (error != std::errc{} || end == digits.data()) return std::nullopt;
    return size;
}

}  // namespace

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

TransferError FtpConversation::failure(TransferError::Kind kind, std::string_view why) const {
    return TransferError{kind, "FTP " + m_where + ": " + std::string(why)};
}

TransferError FtpConversation::failure(const TransferError& step) const {
    return failure(step.kind, step.message);
}

std::expected<FtpReply, TransferError> FtpConversation::command(std::string_view line) {
    auto reply = ask(line);
    if (!reply) return reply;
    if (!reply->isSuccess())
        return std::unexpected(
            failure(TransferError::Kind::CommandRefused, std::string(line) + ": " + reply->text));
    return reply;
}

std::expected<FtpFeatures, TransferError> FtpConversation::enterUploadDir(
    std::string_view remoteDir) {
    auto listed = ask("FEAT");
    if (!listed) return std::unexpected(listed.error());
    auto features = FtpFeatures::fromReply(*listed);
    if (features.utf8) {
        // Some servers list UTF8 and refuse the option, being in UTF-8 all along (pyftpdlib);
        // the list is what counts, so the answer is not.
        if (auto switched = ask("OPTS UTF8 ON"); !switched)
            return std::unexpected(switched.error());
    }
    m_coding = features.utf8 ? FtpNameCoding::utf8() : FtpNameCoding::windows1251();
    auto changeDir = "CWD " + std::string(remoteDir);
    if (!m_coding.toServer(remoteDir))
        return std::unexpected(failure(
            TransferError::Kind::Setting,
            changeDir + ": в имени удаленного каталога есть знаки, которых нет в кодировке " +
                std::string(m_coding.name()) +
                ", а сервер не предлагает UTF-8 (в ответе на FEAT нет UTF8); ничего не "
                "отправлено"));
    // Two commands on purpose: a directory without a leading "/" is taken from the server's
    // root, whatever the login directory is.
    for (const auto& line : {std::string(kTransferType), std::string("CWD /"), changeDir}) {
        if (auto reply = command(line); !reply) return std::unexpected(reply.error());
    }
    return features;
}

std::expected<void, TransferError> FtpConversation::checkStoredSize(std::string_view remoteName,
                                                                    std::uint64_t localSize) {
    auto line = "SIZE " + std::string(remoteName);
    auto reply = command(line);
    if (!reply) return std::unexpected(reply.error());
    auto stored = sizeOf(*reply);
    if (!stored)
        return std::unexpected(
            failure(TransferError::Kind::CommandRefused,
                    line + ": в ответе нет размера файла (" + reply->text + ")"));
    if (*stored != localSize)
        return std::unexpected(failure(
            TransferError::Kind::CommandRefused,
            line + ": сервер ответил 226, но хранит " + std::to_string(*stored) + " байт из " +
                std::to_string(localSize) + " отправленных; файл остается в очереди"));
    return {};
}

std::expected<void, TransferError> FtpConversation::rename(std::string_view from,
                                                           std::string_view to) {
    for (const auto& line : {"RNFR " + std::string(from), "RNTO " + std::string(to)}) {
        if (auto reply = command(line); !reply) return std::unexpected(reply.error());
    }
    return {};
}

}  // namespace ferrybox
